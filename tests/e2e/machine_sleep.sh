#!/usr/bin/env bash
# The machine asleep for 20 minutes of a 30-minute run: nothing of the
# program runs (it is stopped) while its wall clock moves on. On waking it
# catches up one value per poll, sounding once at 15 minutes left, and comes
# out where the wall clock says. libfaketime moves the wall clock alone; the
# timers, like a suspended machine's, do not count the sleep.
source "$(dirname "$0")/harness.sh"

e2e_start_with_wall_clock_faked

e2e_wait_for 30 "clock=00:30 00" start=on
e2e_click START
started=$(date +%s%N)
e2e_wait_for 10 "clock=00:29 5?" start=off

kill -STOP "$PROGRAM_PID"
e2e_set_faketime "+1200"
e2e_log "asleep; the wall clock moves on 20 minutes"
sleep 1
kill -CONT "$PROGRAM_PID"
e2e_log "awake"

# Caught up once the display is where the wall clock says: 1800 s less the
# real time since START less the 1200 s asleep.
expected() { echo $((1800 - ($(date +%s%N) - started) / 1000000000 - 1200)); }
e2e_wait_until_at_most 60 "$(expected)"
# A reading shows the window somewhen between its start and its end.
for _ in 1 2 3; do
    sleep 0.7
    at_most=$(expected)
    e2e_read
    at_least=$(expected)
    shown=$(e2e_seconds_shown)
    ((shown >= at_least - 1 && shown <= at_most + 1)) ||
        e2e_fail "shows ${shown}s left where the wall clock says ${at_least} to ${at_most}s"
done
e2e_log "where the wall clock says: $READING"
e2e_wait_for 5 digits=red background=white outline=red start=off pause=on

sounds=$(sound_server_wait_count 1 10) || e2e_fail "the sound at 15 minutes did not arrive"
sleep 1
[ "$(sound_server_count)" -eq 1 ] || e2e_fail "$(sound_server_count) sounds, not the one at 15 minutes"
[ "$(e2e_bells)" -eq 0 ] || e2e_fail "the bell rang"
