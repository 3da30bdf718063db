#!/usr/bin/env bash
# A 1-minute run to its end: the final colours, yellow digits on red, and the
# five end sounds received by the sound server. Time runs ten times as fast
# for the program (libfaketime moves both its wall clock and its timers) until
# the last seconds, then at its real pace for the end signal: the program's
# guard against a hung sound server gives a sound one second before the next
# one falls back to the bell, and on a loaded machine a sound can take longer
# than a tenth of a real second.
source "$(dirname "$0")/harness.sh"

e2e_start_display
e2e_start_sound_server
e2e_watch_bells
e2e_faketime_env "+0 x1"
e2e_start_program "${FAKETIME_ENV[@]}" FAKETIME_XRESET=1

e2e_wait_for 30 "clock=00:30 00" start=on
e2e_key Home
e2e_wait_for 10 "clock=00:01 00" digits=blue
e2e_click START
e2e_wait_for 10 "clock=00:00 5?" digits=yellow background=red start=off pause=on
e2e_set_faketime "+0 x10"
e2e_log "running ten times as fast: $READING"
at_real_pace() {
    [ "$1" -gt 8 ] && return 0
    e2e_set_faketime "+0 x1"
    e2e_log "at ${1}s left: real pace again"
    return 1
}
e2e_watch 60 at_real_pace

e2e_wait_for 60 "clock=00:00 00" digits=yellow background=red outline=red \
    start=off pause=off reset=on scrollbar=hidden
e2e_log "ended: $READING"
sounds=$(sound_server_wait_count 5 30) || e2e_fail "$sounds of the 5 end sounds arrived"
# Room for a stray sixth.
sleep 1
sounds=$(sound_server_count)
bells=$(e2e_bells)
e2e_log "sound server received $sounds sounds; $bells bells rang instead"
[ "$sounds" -eq 5 ] || e2e_fail "the sound server received $sounds sounds, not 5"
[ "$bells" -eq 0 ] || e2e_fail "$bells sounds fell back to the bell"
