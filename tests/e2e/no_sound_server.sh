#!/usr/bin/env bash
# A desktop without a sound server: a 6-minute run must still end on time,
# each of its sounds (one at 5 minutes left, five at the end) ringing the
# display's bell instead, with nothing shown about the missing server.
# libfaketime runs the program's clock and timers thirty times as fast.
source "$(dirname "$0")/harness.sh"

e2e_start_display
e2e_watch_bells
e2e_faketime_env "+0 x1"
e2e_start_program "${FAKETIME_ENV[@]}" FAKETIME_XRESET=1 PULSE_SERVER="unix:$E2E_DIR/no-server"
windows=$(e2e_visible_windows)

e2e_wait_for 30 "clock=00:30 00" start=on
e2e_key Home Right Right Right Right Right
e2e_wait_for 10 "clock=00:06 00"
e2e_click START
e2e_wait_for 10 "clock=00:05 5?" start=off
e2e_set_faketime "+0 x30"
started=$(date +%s%N)

e2e_wait_for 60 "clock=00:00 00" digits=yellow background=red start=off pause=off reset=on
took_ms=$((($(date +%s%N) - started) / 1000000))
e2e_log "at zero after $took_ms ms: $READING"
# 354 s of run at thirty times the speed: 11.8 s, later on a loaded machine.
((took_ms >= 11000 && took_ms <= 40000)) || e2e_fail "the run took $took_ms ms, not about 12 s"
deadline=$((SECONDS + 20))
until [ "$(e2e_bells)" -ge 6 ] || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
sleep 1
bells=$(e2e_bells)
e2e_log "$bells bells rang"
[ "$bells" -eq 6 ] || e2e_fail "$bells bells rang for the 1 + 5 sounds"
[ "$(e2e_visible_windows)" = "$windows" ] || e2e_fail "a window appeared: $(e2e_visible_windows)"

# Still at the teacher's command.
e2e_set_faketime "+0 x1"
e2e_click RESET
e2e_wait_for 10 "clock=00:06 00" digits=blue start=on pause=off reset=off
e2e_alive "$PROGRAM_PID" || e2e_fail "the program is gone"
