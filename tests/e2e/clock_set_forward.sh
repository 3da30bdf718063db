#!/usr/bin/env bash
# The clock set forward by an hour in a 16-minute run: the countdown runs
# down one value per poll (every 10 ms or so) until it reaches zero, passing
# 15 and 5 minutes left with one sound each, then the five end sounds.
# libfaketime moves the program's wall clock alone; its timers run in real time.
source "$(dirname "$0")/harness.sh"

e2e_start_with_wall_clock_faked

e2e_wait_for 30 "clock=00:30 00" start=on
e2e_key Home Right Right Right Right Right Right Right Right Right Right Right Right Right \
    Right Right
e2e_wait_for 10 "clock=00:16 00"
e2e_click START
e2e_wait_for 10 "clock=00:15 5?" start=off
e2e_read
from=$(e2e_seconds_shown)

e2e_set_faketime "+3600"
jumped=$(date +%s%N)
e2e_log "clock set forward an hour at ${from}s left"
readings=0
last=$from
on_reading() {
    local s=$1
    [ "$s" -le "$last" ] || e2e_fail "went up from $last to $s"
    last=$s
    readings=$((readings + 1))
    [ "$s" -gt 0 ]
}
e2e_watch 120 on_reading
took_ms=$((($(date +%s%N) - jumped) / 1000000))
e2e_log "at zero ${took_ms} ms after the jump; $readings readings on the way"
# One value per poll of at least 10 ms: the run cannot have got there sooner.
[ "$took_ms" -ge $((from * 10 - 500)) ] || e2e_fail "down $from values in $took_ms ms: skipped values"
[ "$readings" -ge 10 ] || e2e_fail "only $readings readings on the way down: it jumped"

e2e_wait_for 30 "clock=00:00 00" digits=yellow background=red start=off pause=off reset=on
sounds=$(sound_server_wait_count 7 30) || e2e_fail "$sounds of the 2 + 5 sounds arrived"
sleep 1
sounds=$(sound_server_count)
e2e_log "sound server received $sounds sounds; $(e2e_bells) bells"
[ "$sounds" -eq 7 ] || e2e_fail "the sound server received $sounds sounds, not 2 + 5"
[ "$(e2e_bells)" -eq 0 ] || e2e_fail "the bell rang"
