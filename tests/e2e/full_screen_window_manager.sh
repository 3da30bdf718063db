#!/usr/bin/env bash
# The full-screen view under a window manager, which frames the window and
# takes it full screen itself: F11, Esc and a double-click on the clock switch
# the view, and the window comes back at exactly the place it had, however
# often it goes full screen and back.
E2E_SCREEN=1280x1024x24
source "$(dirname "$0")/harness.sh"

e2e_start_display
e2e_start_openbox
e2e_start_program

e2e_wait_for 30 "clock=00:30 00" start=on
# Moved by the user first, so the place to come back to is not the centre.
xdotool windowmove "$WID" 100 80 || e2e_fail "could not move the window"
sleep 1
placed=$(e2e_window_box)
[[ $placed == *" 773 503" ]] || e2e_fail "the window is $placed"
e2e_log "window at $placed"
full="0 0 1280 1024"
for round in 1 2; do
    xdotool windowactivate --sync "$WID" key F11 || e2e_fail "could not press F11"
    e2e_wait_box 20 "$full"
    xdotool key Escape
    e2e_wait_box 20 "$placed"
    # A double-click on the minutes' digits, then F11 back.
    xdotool mousemove --window "$WID" 420 150 click --repeat 2 --delay 80 1
    e2e_wait_box 20 "$full"
    xdotool key F11
    e2e_wait_box 20 "$placed"
    e2e_log "round $round: full screen and back at $placed"
done
e2e_wait_for 10 "clock=00:30 00" start=on scrollbar=shown
