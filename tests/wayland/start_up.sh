#!/usr/bin/env bash
# The program as a native Wayland client on weston's headless backend, read
# from the compositor's screenshots: the window as it opens, whole, its blue
# frame on every edge and Qt's title bar above it (or none, when Qt's
# decorations are off); then opened as a teacher opens it for an exam,
# `--minutes 45 --start --fullscreen`: the scaled view covering the output and
# counting from 45:00.
source "$(dirname "$0")/../e2e/harness.sh"
source "$(dirname "$0")/weston.sh"

wl_start_weston headless
wl_start_program
wl_wait_window 60 "$(wl_title)" "clock=00:30 00" digits=blue background=white outline=blue \
    start=on pause=off reset=off scrollbar=shown frame=blue
e2e_log "window: $READING"
kill "$PROGRAM_PID"
e2e_wait_exit "$PROGRAM_PID" 20

wl_start_program --minutes 45 --start --fullscreen
wl_wait_full_screen 60 cover=yes "clock=00:4[45] ??" digits=blue start=off pause=on reset=on \
    scrollbar=hidden
[[ $READING == *clock=00:44\ 5* || $READING == *clock=00:45\ 00* ]] ||
    e2e_fail "not counting from 45:00: $READING"
opened=$READING
e2e_log "full screen: $READING"
# Still covering the output a few seconds on, the clock drawn at every step.
sleep 3
wl_wait_full_screen 10 cover=yes "clock=00:44 ??" digits=blue scrollbar=hidden
[ "${READING%% digits*}" != "${opened%% digits*}" ] || e2e_fail "the clock stands at $READING"
e2e_log "counting: $READING"
