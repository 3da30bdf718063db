#!/usr/bin/env bash
# Closing the windows: a room and then the office end with status 0 (in the
# sanitizer build: no leak, no error), the office's open Rooms window does not
# keep it running, and a room closed in order is marked offline at once.
source "$(dirname "$0")/exam_harness.sh"

exam_window lead lead office -- --minutes 20 --start
exam_window room12 follow room12
exam_use room12
e2e_wait_for 20 "clock=00:19 ??"
[[ $(exam_status room12) == *'"online":true'* ]] || e2e_fail "room12 is not online: $(exam_status room12)"
for window in room12 lead; do
    exam_use $window
    e2e_close_and_wait_exit
    e2e_log "$window closed"
done
[[ $(exam_status room12) == *'"online":false'* ]] || e2e_fail "room12 is not offline: $(exam_status room12)"
! grep -l "Sanitizer" "$E2E_DIR"/*.log || e2e_fail "a sanitizer reported"
EXAM_PASSED=1
