#!/usr/bin/env bash
# The longest run, 180 minutes, on accelerated time: libfaketime moves the
# program's wall clock and its timers alike. It must reach 00:00 00 in the
# final colours, and the sound server must receive the sound at 15 and at 5
# minutes left and the five end sounds: 2 + 5, none lost to the bell.
#
# Measured: the program's guard against a hung sound server (a sound call
# that has not come back within one second lets the next sound ring the
# bell) and the sound library's own timeouts shrink with the faked clock; at
# ten times real speed and more, on a loaded machine, sounds of the end
# signal, 1.5 s apart, fall back to the bell. So the run goes fast between
# the sounds, at ten times real speed around the single sounds at 15 and 5
# minutes left, and at its real pace for the end signal; the speed is
# switched by what the window shows.
source "$(dirname "$0")/harness.sh"

fast=${E2E_FAST_RATE:-300}
near=60  # the last stretch before a sound: a reading lags by up to half a second
slow=10  # the single sounds
last=1   # the end signal

e2e_start_display
e2e_start_sound_server
e2e_watch_bells
e2e_faketime_env "+0 x1"
e2e_start_program "${FAKETIME_ENV[@]}" FAKETIME_XRESET=1

e2e_wait_for 30 "clock=00:30 00" start=on
e2e_key End
e2e_wait_for 10 "clock=03:00 00" digits=blue
e2e_click START
e2e_wait_for 10 "clock=02:59 5?" digits=blue start=off pause=on
started=$SECONDS

# The speed for the seconds left: slow around the sounds at 900 and 300 s
# and at the end, a middle pace on the way to them, fast elsewhere.
rate_for() {
    local s=$1
    if ((s <= 8)); then
        WANT=$last
    elif ((s <= 40 || (s >= 290 && s <= 360) || (s >= 890 && s <= 960))); then
        WANT=$slow
    elif (((s > 40 && s < 290) || (s > 360 && s <= 700) || (s > 960 && s <= 1300))); then
        WANT=$near
    else
        WANT=$fast
    fi
}
e2e_count_down_at_rates 600 rate_for
e2e_log "00:00 00 after $((SECONDS - started))s"

e2e_wait_for 30 "clock=00:00 00" digits=yellow background=red \
    start=off pause=off reset=on scrollbar=hidden
e2e_log "ended: $READING"
sounds=$(sound_server_wait_count 7 60) || e2e_fail "only $sounds of the 2 + 5 sounds arrived"
sleep 1
sounds=$(sound_server_count)
bells=$(e2e_bells)
e2e_log "sound server received $sounds sounds; $bells bells rang instead"
[ "$sounds" -eq 7 ] || e2e_fail "the sound server received $sounds sounds, not 2 + 5"
[ "$bells" -eq 0 ] || e2e_fail "$bells sounds fell back to the bell"
