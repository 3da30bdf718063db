#!/usr/bin/env bash
# The hall view as a native Wayland client on weston's headless backend (or
# GNOME's mutter: WL_COMPOSITOR=mutter), read from the compositor's
# screenshots: `--hall --minutes 45 --start` covers the
# whole output in the hall's dark, with light digits across its middle, and
# the digits change as the run counts.
source "$(dirname "$0")/../e2e/harness.sh"
source "$(dirname "$0")/weston.sh"

dark="18,18,18 18,18,18"

# READING: cover=yes when the output's four corners are the hall's dark;
# digits=light when its middle third holds the digits' light ink.
wl_read_hall() {
    e2e_alive "$PROGRAM_PID" || e2e_fail "the program has ended"
    wl_shot || return 1
    local cover=yes corner
    for corner in "8x8+0+0" "8x8+$((WL_WIDTH - 8))+0" "8x8+0+$((WL_HEIGHT - 8))" \
                  "8x8+$((WL_WIDTH - 8))+$((WL_HEIGHT - 8))"; do
        [ "$(wl_colours "$corner")" = "$dark" ] || cover=no
    done
    local middle brightest digits=none
    middle=$(wl_colours "${WL_WIDTH}x$((WL_HEIGHT / 3))+0+$((WL_HEIGHT / 3))")
    brightest=${middle#* }
    [ "${brightest%%,*}" -lt 240 ] || digits=light
    READING="cover=$cover digits=$digits"
}

middle_of_output() {
    convert "$WL_FULL" -crop "${WL_WIDTH}x$((WL_HEIGHT / 3))+0+$((WL_HEIGHT / 3))" +repage \
        -depth 8 rgb:- | md5sum
}

if [ "${WL_COMPOSITOR:-weston}" = mutter ]; then wl_start_mutter; else wl_start_weston headless; fi
wl_start_program --hall --minutes 45 --start
E2E_READER=wl_read_hall e2e_wait_for 60 cover=yes digits=light
e2e_log "hall view: $READING"
first=$(middle_of_output)
sleep 2.5
E2E_READER=wl_read_hall e2e_wait_for 10 cover=yes digits=light
[ "$(middle_of_output)" != "$first" ] || e2e_fail "the hall view's digits stand still"
e2e_log "hall view counting: $READING"
