#!/usr/bin/env bash
# The clock set back by an hour mid-run (by hand, or a wrong time server):
# the display stands still until the clock passes the point where the next
# second is due, then counts on at one a second, with no sound. libfaketime
# moves the program's wall clock alone; its timers run in real time.
source "$(dirname "$0")/harness.sh"

e2e_start_with_wall_clock_faked

e2e_wait_for 30 "clock=00:30 00" start=on
e2e_click START
e2e_wait_for 10 "clock=00:29 5?" start=off

e2e_set_faketime "-3600"
set_back=$(date +%s%N)
e2e_log "clock set back an hour"
sleep 0.5  # a step already under way may still land
e2e_read
stood=$(e2e_seconds_shown)
[ -n "$stood" ] || e2e_fail "unreadable display: $READING"
# Three seconds of looking: it must not move.
deadline=$((SECONDS + 3))
while [ $SECONDS -lt $deadline ]; do
    e2e_read
    [ "$(e2e_seconds_shown)" = "$stood" ] || e2e_fail "moved from $stood while the clock was behind: $READING"
done
e2e_log "stood still at $stood"

# Now the clock is put right but for three seconds more than it stood still:
# the second that is due lies three to four seconds ahead again, so it stands
# a little longer, then counts on at one a second without a burst.
behind=$(((($(date +%s%N) - set_back) / 1000000000) + 4))
e2e_set_faketime "-$behind"
put_right=$(date +%s%N)
e2e_log "clock set to $behind seconds behind"
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
while [ "$(ms_since "$put_right")" -lt 2000 ]; do
    e2e_read
    [ "$(ms_since "$put_right")" -ge 2000 ] && break
    [ "$(e2e_seconds_shown)" = "$stood" ] || e2e_fail "counted on at once, though the clock was still behind: $READING"
done
e2e_wait_until_at_most 20 $((stood - 1))
e2e_log "counting again: $READING"
prev=$(e2e_seconds_shown) prev_ms=$(ms_since "$put_right")
for _ in 1 2 3; do
    sleep 0.5
    e2e_read
    now=$(e2e_seconds_shown) now_ms=$(ms_since "$put_right")
    [ $((prev - now)) -le $(((now_ms - prev_ms) / 1000 + 2)) ] ||
        e2e_fail "went from $prev to $now in $((now_ms - prev_ms)) ms: not one a second"
    prev=$now prev_ms=$now_ms
done

sleep 1
[ "$(sound_server_count)" -eq 0 ] || e2e_fail "a sound played"
[ "$(e2e_bells)" -eq 0 ] || e2e_fail "the bell rang"
