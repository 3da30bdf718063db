#!/usr/bin/env bash
# Closing the window ends the program at once with exit status 0, whatever
# the countdown is doing: mid-run, and while the end signal plays. Nothing of
# it is left running: no process, no connection to the sound server, and no
# sound of the end signal after the close.
source "$(dirname "$0")/harness.sh"

e2e_start_display
e2e_start_sound_server

# The program's connections to the sound server.
program_clients() {
    pactl list clients 2>/dev/null | grep -c 'application.name = "Talvenor Countdown"'
}

close_and_check() {
    local what=$1 children status=0
    children=$(e2e_descendants "$PROGRAM_PID")
    local closed
    closed=$(date +%s%N)
    e2e_close_window
    e2e_wait_exit "$PROGRAM_PID" 20 || status=$?
    local took_ms=$((($(date +%s%N) - closed) / 1000000))
    e2e_log "$what: exit status $status, $took_ms ms after the close"
    [ "$status" -ne 124 ] || e2e_fail "$what: still running 20 s after the close"
    [ "$status" -eq 0 ] || e2e_fail "$what: exit status $status"
    ((took_ms < 5000)) || e2e_fail "$what: took $took_ms ms to end"
    local pid
    for pid in $children; do
        ! kill -0 "$pid" 2>/dev/null || e2e_fail "$what: process $pid of the program is left"
    done
    local deadline=$((SECONDS + 10))
    until [ "$(program_clients)" -eq 0 ]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "$what: still connected to the sound server"
        sleep 0.1
    done
}

# Mid-run. No sound is due yet, so the sound library is not loaded, nor
# connected to the server.
e2e_start_program
e2e_wait_for 30 "clock=00:30 00" start=on
e2e_click START
e2e_wait_for 10 "clock=00:29 5?" start=off
sleep 1
[ "$(program_clients)" -eq 0 ] || e2e_fail "connected to the sound server before a sound was due"
! grep -qE 'libcanberra|libpulse' "/proc/$PROGRAM_PID/maps" ||
    e2e_fail "the sound library or its back end is loaded before a sound was due"
close_and_check "mid-run"

# During the end signal: a 1-minute run, its wall clock ten times as fast and
# its timers in real time, so the five sounds come 1.5 s apart.
e2e_faketime_env "+0"
e2e_start_program "${FAKETIME_ENV[@]}" FAKETIME_DONT_FAKE_MONOTONIC=1
e2e_wait_for 30 "clock=00:30 00" start=on
e2e_key Home
e2e_wait_for 10 "clock=00:01 00"
e2e_click START
e2e_wait_for 10 "clock=00:00 5?" start=off
e2e_set_faketime "+0 x10"
sound_server_wait_count 1 60 >/dev/null || e2e_fail "the end signal did not start"
e2e_log "the end signal plays: $(sound_server_count) sound so far"
close_and_check "during the end signal"
at_close=$(sound_server_count)
sleep 3
[ "$(sound_server_count)" -eq "$at_close" ] ||
    e2e_fail "the end signal played on after the close: $(sound_server_count) sounds, $at_close at the close"
[ "$at_close" -lt 5 ] || e2e_fail "the whole signal had played before the close"
