#!/usr/bin/env bash
# A start that ends before its window shows (here a screen that is not
# there) ends at once with status 2, on a desktop with a session bus too: no
# thread of the program outlives its application. It was seen to crash or
# hang about one start in twenty to forty, so it is tried many times.
source "$(dirname "$0")/harness.sh"

e2e_need dbus-daemon
e2e_start_display

# The sanitizers' own start-up takes longer than the program's.
limit_ms=${EARLY_EXIT_LIMIT_MS:-1000}
runs=50 slowest=0
for run in $(seq "$runs"); do
    start=$(date +%s%N)
    timeout 20 "$PROGRAM" --screen no-such-screen >"$E2E_DIR/out" 2>"$E2E_DIR/err"
    status=$?
    ms=$((($(date +%s%N) - start) / 1000000))
    [ "$status" -eq 2 ] ||
        e2e_fail "run $run ended with status $status, not 2, after $ms ms; stderr: $(cat "$E2E_DIR/err")"
    [ "$(wc -l <"$E2E_DIR/err")" -eq 1 ] || e2e_fail "run $run: not one line on stderr: $(cat "$E2E_DIR/err")"
    [ "$ms" -le "$limit_ms" ] || e2e_fail "run $run took $ms ms to end, more than $limit_ms"
    [ "$ms" -le "$slowest" ] || slowest=$ms
done
e2e_log "$runs starts with a bad screen each ended with status 2; the slowest in $slowest ms"
