#!/usr/bin/env bash
# The program as a native Wayland client on GNOME's mutter (WL_COMPOSITOR=
# mutter, as the suite runs it) or weston, used as a person would with keys
# and clicks (the compositor nested on a private Xvfb: see weston.sh), each step read from the compositor's screenshots: a run with
# PAUSE, RESUME and RESET; the full-screen view by F11 and by a double-click
# on the clock, each covering the output with the whole layout, and back by
# Esc, a double-click and F11 to the window whole at the place it left.
source "$(dirname "$0")/../e2e/harness.sh"
source "$(dirname "$0")/weston.sh"

# The window whole, as it stood when it opened, showing the setting.
wait_window_back() {
    wl_wait_window 20 "$place" "$(wl_title)" "clock=00:30 00" digits=blue outline=blue start=on \
        pause=off scrollbar=shown frame=blue
}
wait_full_screen() {
    wl_wait_full_screen 20 cover=yes "clock=00:30 00" digits=blue outline=blue start=on \
        scrollbar=shown
}

wl_start_compositor
wl_start_program
wl_wait_window 60 "$(wl_title)" "clock=00:30 00" digits=blue start=on pause=off reset=off \
    scrollbar=shown frame=blue
place="at=$WIN_X,$WIN_Y"
e2e_log "opened: $READING"

wl_click_button START
wl_wait_window 10 "$place" "clock=00:29 ??" start=off pause=on reset=on scrollbar=hidden frame=blue
wl_click_button PAUSE
sleep 1.5
wl_read_window || e2e_fail "could not read the window: $READING"
paused=${READING%% digits*}
sleep 1.5
wl_read_window || e2e_fail "could not read the window: $READING"
[ "${READING%% digits*}" = "$paused" ] || e2e_fail "counting on while paused: $paused, then $READING"
e2e_log "paused: $READING"
wl_click_button PAUSE  # RESUME
deadline=$((SECONDS + 10))
while wl_read_window && [ "${READING%% digits*}" = "$paused" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "RESUME did not count on from $paused"
    sleep 0.2
done
e2e_log "resumed: $READING"
wl_click_button RESET
wait_window_back

wl_key F11
wait_full_screen
e2e_log "F11: $READING"
wl_key Escape
wait_window_back
e2e_log "Esc: $READING"

# The hours' first digit, in the window and in the full-screen view.
wl_double_click $((WIN_X + 137)) $((WIN_Y + 155))
wait_full_screen
e2e_log "double-click: $READING"
wl_double_click "$(awk -v s="$WL_SCALE" -v l="$WL_LEFT" 'BEGIN { printf "%d", l + 137 * s }')" \
    "$(awk -v s="$WL_SCALE" -v t="$WL_TOP" 'BEGIN { printf "%d", t + 155 * s }')"
wait_window_back
e2e_log "double-click again: $READING"

wl_key F11
wait_full_screen
wl_key F11
wait_window_back
e2e_log "F11 twice: $READING"
