#!/usr/bin/env bash
# The built program on a virtual screen, used as a teacher would: it opens at
# 30 minutes with only START to press, in its blue one-pixel frame, counts
# once started, and RESET brings it back to where it opened.
source "$(dirname "$0")/harness.sh"

e2e_start_display
e2e_start_program

e2e_wait_for 30 "clock=00:30 00" digits=blue background=white outline=blue \
    start=on pause=off reset=off scrollbar=shown frame=blue
e2e_log "opened: $READING"

e2e_click START
# The seconds move within a few seconds of START; the minutes follow.
e2e_wait_for 10 "clock=00:29 5?" digits=blue start=off pause=on reset=on scrollbar=hidden
e2e_wait_until_at_most 10 $(($(e2e_seconds_shown) - 1))
e2e_log "counting: $READING"

e2e_click RESET
e2e_wait_for 10 "clock=00:30 00" digits=blue background=white outline=blue \
    start=on pause=off reset=off scrollbar=shown
e2e_log "reset: $READING"
