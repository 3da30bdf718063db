#!/usr/bin/env bash
# The command line on a console with no display at all, and on a Wayland
# session whose Qt lacks its Wayland plugin. A bad command line is refused
# with its one line and status 2 before any display is looked for; a good one
# with nothing to show the window on ends with one line saying what is
# missing and status 2, never Qt's abort; with X11 beside Wayland the program
# runs there without Qt's warning about the missing plugin.
source "$(dirname "$0")/harness.sh"

# run_to_end EXPECTED_STATUS LINE_REGEX ENV... -- ARGS...: the program to its
# end with that environment; exactly one line on stderr, matching, nothing on
# stdout.
run_to_end() {
    local want=$1 line=$2 environment=() status
    shift 2
    while [ "$1" != -- ]; do environment+=("$1"); shift; done
    shift
    env "${environment[@]}" timeout 30 "$PROGRAM" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err"
    status=$?
    local what="'$*' with ${environment[*]:-no display}"
    [ "$status" -eq "$want" ] || e2e_fail "$what: status $status, not $want; stderr: $(cat "$E2E_DIR/err")"
    [ "$(wc -l <"$E2E_DIR/err")" -eq 1 ] || e2e_fail "$what: not one line on stderr: $(cat "$E2E_DIR/err")"
    grep -Eq -- "$line" "$E2E_DIR/err" || e2e_fail "$what: stderr '$(cat "$E2E_DIR/err")' does not match '$line'"
    [ ! -s "$E2E_DIR/out" ] || e2e_fail "$what wrote to stdout: $(cat "$E2E_DIR/out")"
    e2e_log "$what -> $(cat "$E2E_DIR/err")"
}

# No DISPLAY, no WAYLAND_DISPLAY (the harness clears both) and no platform.
unset QT_QPA_PLATFORM
no_display="^talvenor-countdown: no display to show the window on: neither WAYLAND_DISPLAY nor DISPLAY is set$"
# arguments | the one line on stderr
lines=(
    "--minutes 0|^talvenor-countdown: --minutes takes a whole number of minutes from 1 to 180, not \"0\"$"
    "--frobnicate|^talvenor-countdown: unknown option --frobnicate; the options are"
    "--start 45|unexpected argument \"45\""
    "--fullscreen --minutes 181|--minutes takes .*, not \"181\"$"
    "-style Fusion --minutes 0|--minutes takes .*, not \"0\"$"
    "--minutes 45 --start|$no_display"
    "--screen 3|$no_display"
)
for row in "${lines[@]}"; do
    # shellcheck disable=SC2086
    run_to_end 2 "${row#*|}" -- ${row%%|*}
done
# In the user's language, though no window application is made for it.
chinese=(LOCPATH="$TEST_LOCALES" LANG=zh_TW.UTF-8)
run_to_end 2 "^talvenor-countdown: --minutes 要接 1 到 180 之間的整數分鐘數，不能是「0」$" \
    "${chinese[@]}" -- --minutes 0
run_to_end 2 "^talvenor-countdown: --lead 後面要接一個值：考試名稱$" "${chinese[@]}" -- --lead
run_to_end 2 "^talvenor-countdown: 沒有可以顯示視窗的螢幕：WAYLAND_DISPLAY 和 DISPLAY 都沒有設定$" \
    "${chinese[@]}" -- --minutes 45 --start

# A session that names Wayland, with a Qt that has no Wayland plugin: its
# platform plugins without Wayland's, in place of the installed ones, in a
# mount namespace of the program's own.
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null)/platforms
ls "$plugins"/*qwayland* >/dev/null 2>&1 || e2e_fail "no Wayland plugin in $plugins to take away"
if ! unshare -m --propagation private true 2>/dev/null; then
    echo "e2e: no mount namespace for the test (it needs root), skipping"
    exit 77
fi
mkdir "$E2E_DIR/platforms"
find "$plugins" -maxdepth 1 -name '*.so' ! -name '*qwayland*' -exec cp {} "$E2E_DIR/platforms/" \;
# The program seeing those: a wrapper that mounts them in its own namespace.
PROGRAM_ITSELF=$PROGRAM
PROGRAM=$E2E_DIR/program-without-wayland-plugin
# shellcheck disable=SC2016
printf '#!/bin/sh\nexec unshare -m --propagation private sh -c %q %q %q %q "$@"\n' \
    'mount --bind "$0" "$1" && shift && exec "$@"' \
    "$E2E_DIR/platforms" "$plugins" "$PROGRAM_ITSELF" >"$PROGRAM"
chmod +x "$PROGRAM"

missing_plugin="^talvenor-countdown: cannot show the window: this is a Wayland session, Qt's Wayland platform plugin is not installed \(package qt6-wayland\) and no X11 DISPLAY is set$"
run_to_end 2 "$missing_plugin" WAYLAND_DISPLAY=wayland-0 -- --minutes 45
run_to_end 2 "$missing_plugin" XDG_SESSION_TYPE=wayland -- --start
run_to_end 2 "--minutes takes .*, not \"0\"$" WAYLAND_DISPLAY=wayland-0 -- --minutes 0

# With X11 beside it (Xwayland on a desktop; Xvfb here) the window opens there,
# and nothing is said about the plugin.
e2e_start_display
export WAYLAND_DISPLAY=wayland-0
e2e_start_program -- --minutes 45
e2e_wait_for 20 "clock=00:45 00" start=on scrollbar=shown
[ ! -s "$E2E_DIR/program.log" ] || e2e_fail "the program said: $(cat "$E2E_DIR/program.log")"
e2e_log "on X11 beside Wayland: $READING, nothing on stderr"
