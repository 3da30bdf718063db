#!/usr/bin/env bash
# A start-run-reset-close cycle of the real program under valgrind's
# memcheck: no invalid reads or writes, no use of uninitialised memory and no
# leaked block, other than the platform's own one-off findings suppressed in
# tests/reliability/valgrind.supp.
source "$(dirname "$0")/harness.sh"
e2e_need valgrind

e2e_start_display
e2e_start_sound_server
# Forked helpers of system libraries (the session bus's autolaunch) are not
# the program: only the program itself is checked.
e2e_start_program_under valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
    --show-leak-kinds=definite --errors-for-leak-kinds=definite --child-silent-after-fork=yes \
    --num-callers=40 --gen-suppressions=all --suppressions="$VALGRIND_SUPPRESSIONS" \
    --log-file="$E2E_DIR/valgrind.log"

e2e_wait_for 120 "clock=00:30 00" start=on
e2e_click START
e2e_wait_for 60 "clock=00:29 5?" start=off pause=on reset=on
e2e_click RESET
e2e_wait_for 60 "clock=00:30 00" start=on pause=off reset=off
e2e_close_window
status=0
e2e_wait_exit "$PROGRAM_PID" 180 || status=$?
summary=$(grep 'ERROR SUMMARY' "$E2E_DIR/valgrind.log")
e2e_log "exit status $status; ${summary#==*== }"
if [ "$status" -ne 0 ] || ! grep -q 'ERROR SUMMARY: 0 errors' "$E2E_DIR/valgrind.log"; then
    sed 's/^/  valgrind: /' "$E2E_DIR/valgrind.log" | tail -n 150
    e2e_fail "valgrind found errors (exit status $status)"
fi
