#!/usr/bin/env bash
# A 3-minute run across the start of daylight saving time in Berlin (02:00
# becomes 03:00 on 31 March 2024), with the machine's time zone changed to
# New York halfway: neither may move the run, which counts against UTC.
# Were local time counted, the run would end at once at the change to summer
# time, or stand still for hours after the change of zone.
# libfaketime sets the program's wall clock to 01:59:30 local time at START and
# runs it ten times as fast from there; its timers run in real time.
source "$(dirname "$0")/harness.sh"

zones=/usr/share/zoneinfo
[ -f $zones/Europe/Berlin ] && [ -f $zones/America/New_York ] ||
    { echo "e2e: time zone data not installed, skipping"; exit 77; }

e2e_start_display
e2e_start_sound_server
e2e_watch_bells
e2e_faketime_env "+0"
# The machine's zone as a file the test can swap, as a desktop swaps /etc/localtime.
ln -s $zones/Europe/Berlin "$E2E_DIR/localtime"
e2e_start_program "${FAKETIME_ENV[@]}" FAKETIME_DONT_FAKE_MONOTONIC=1 TZ=":$E2E_DIR/localtime"

e2e_wait_for 30 "clock=00:30 00" start=on
e2e_key Home Right Right
e2e_wait_for 10 "clock=00:03 00"
# The clock is set while the run is not yet started, which moves nothing.
e2e_set_faketime "@2024-03-31 01:59:30 x10"
e2e_click START
started=$(date +%s%N)
e2e_log "started; summer time begins half a minute into the run (3 s from now)"

swapped=0
last=180
last_ms=0
on_reading() {
    local s=$1 ms=$((($(date +%s%N) - started) / 1000000))
    [ "$s" -le "$last" ] || e2e_fail "went up from $last to $s"
    # Ten seconds of run a second, give or take a poll and a reading.
    [ $((last - s)) -le $(((ms - last_ms) / 100 + 15)) ] ||
        e2e_fail "jumped from $last to $s in $((ms - last_ms)) ms"
    last=$s last_ms=$ms
    if [ $swapped -eq 0 ] && [ "$s" -le 90 ]; then
        ln -sfn $zones/America/New_York "$E2E_DIR/localtime"
        swapped=1
        e2e_log "the machine's zone is now New York, at ${s}s left, ${ms} ms into the run"
    fi
    [ "$s" -gt 0 ]
}
e2e_watch 120 on_reading
took_ms=$((($(date +%s%N) - started) / 1000000))
e2e_log "at zero after $took_ms ms for 180 s at ten times the speed"
((took_ms >= 17000 && took_ms <= 24000)) || e2e_fail "180 s of run took $took_ms ms, not about 18 s"

e2e_wait_for 10 "clock=00:00 00" digits=yellow background=red pause=off reset=on
sounds=$(sound_server_wait_count 5 30) || e2e_fail "$sounds of the 5 end sounds arrived"
sleep 1
[ "$(sound_server_count)" -eq 5 ] || e2e_fail "$(sound_server_count) sounds, not the 5 end sounds"
[ "$(e2e_bells)" -eq 0 ] || e2e_fail "the bell rang"
