#!/usr/bin/env bash
# What goes wrong during an exam. The office's PC crashed with the exam
# running: a new lead takes the run over from the broker. A room that joins
# after the 15-minute boundary shows red at once and plays no sound for it.
# The broker is killed for about 20 s: the rooms keep counting on the
# office's second, and a PAUSE given meanwhile reaches them when they are
# back. The office is killed and restarted mid-run: the exam runs on. A room
# killed is marked offline by its last will, in the office's Rooms window
# too, and comes back at the right second. A flood of bad and old messages changes nothing and costs no memory.
source "$(dirname "$0")/exam_harness.sh"

quiet=$EXAM_NO_SOUND_SERVER
now_ms=$(date +%s%3N)
broker_client_args office
# As a lead that crashed during a 16-minute exam left it, 15:30 to go.
mosquitto_pub "${BROKER_CLIENT_ARGS[@]}" -q 1 -r -t "talvenor/$EXAM/state" \
    -m "{\"v\":1,\"state\":\"running\",\"minutes\":16,\"endsAt\":$((now_ms + 930000)),\"seq\":$now_ms,\"sentAt\":$now_ms}" ||
    e2e_fail "could not leave the crashed lead's state"

exam_window lead lead office "$quiet" -- --minutes 30
e2e_wait_for 10 "clock=00:15 [012]?" start=off pause=on reset=on scrollbar=hidden
e2e_log "the new lead took the run over: $READING"
exam_window room12 follow room12 "$quiet" $(exam_shifted +7)
e2e_wait_for 10 "clock=00:15 ??"
exam_same_second room12

exam_use lead
e2e_wait_until_at_most 45 898
sleep 1
e2e_log "past 15:00: bells lead $(e2e_bells lead), room12 $(e2e_bells room12)"
[ "$(e2e_bells lead)" = 1 ] && [ "$(e2e_bells room12)" = 1 ] ||
    e2e_fail "the 15-minute sound: lead $(e2e_bells lead), room12 $(e2e_bells room12) bells, not 1 each"

exam_window room15 follow room15 "$quiet" $(exam_shifted -4.5)
e2e_wait_for 5 "clock=00:14 ??" digits=red
e2e_log "room15 joined late: $READING"
exam_same_second room15
sleep 2
[ "$(e2e_bells room15)" = 0 ] || e2e_fail "room15 joined after 15:00 and rang $(e2e_bells room15) bells"

e2e_log "the broker is killed"
broker_kill
exam_wait_title 20 room12 "link down"
sleep 5
exam_same_second room12 room15
exam_use lead
e2e_click PAUSE
# The click may land a moment after a reading: the value read once the
# office's clock has stood still for a second is the paused one.
e2e_read && e2e_parse_shown
for ((tries = 0; tries < 10; tries++)); do
    paused=$SHOWN
    sleep 1.2
    e2e_read && e2e_parse_shown
    [ "$SHOWN" != "$paused" ] || break
done
[ "$SHOWN" = "$paused" ] || e2e_fail "the office did not pause: $READING"
e2e_log "PAUSE at $paused s with the broker down"
sleep 2
exam_use room12
e2e_wait_until_at_most 5 $((paused - 2))
e2e_log "room12 counts on without the office: $READING"
sleep 10
broker_start || e2e_fail "the broker did not start again"
e2e_log "the broker is back"
for room in room12 room15; do
    exam_use $room
    # The rooms' next attempt may be up to 30 s away, with jitter.
    e2e_wait_for 45 "clock=00:$(printf '%02d %02d' $((paused / 60)) $((paused % 60)))"
    exam_wait_title 5 $room "link up"
    e2e_log "$room took the pause: $READING"
done

exam_use lead
e2e_click PAUSE  # RESUME
e2e_wait_until_at_most 5 $((paused - 1))
exam_same_second room12 room15

e2e_log "the office is killed"
kill -9 "${EXAM_PID[lead]}"
sleep 3
exam_use room12
e2e_wait_until_at_most 5 $((paused - 4))
exam_window lead lead office "$quiet" "$EXAM_ACCESSIBLE" -- --minutes 30
e2e_wait_for 10 start=off pause=on
exam_same_second room12 room15
exam_wait_room 10 room15 "online since"

e2e_log "room15 is killed"
kill -9 "${EXAM_PID[room15]}"
deadline=$((SECONDS + 30))
# The broker sends its last will within one and a half keep-alives.
until [[ $(exam_status room15) == *'"online":false'* ]]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "room15 is not marked offline: $(exam_status room15)"
    sleep 1
done
e2e_log "room15 marked offline after $((SECONDS - deadline + 30)) s"
exam_wait_room 5 room15 "offline since"
exam_window room15 follow room15 "$quiet" $(exam_shifted -4.5)
exam_same_second room15
[[ $(exam_status room15) == *'"online":true'* ]] || e2e_fail "room15 is not online again: $(exam_status room15)"
exam_wait_room 5 room15 "online since"
[ "$(e2e_bells room15)" = 0 ] || e2e_fail "room15 rang $(e2e_bells room15) bells on its return"

rss() { awk '/^VmRSS/ { print $2 }' "/proc/${EXAM_PID[$1]}/status"; }
before=$(rss room12)
e2e_log "a flood of bad and old messages; room12 at $before kB"
{
    for ((i = 0; i < 2000; i++)); do
        echo 'not json'
        echo '{"v":1,"state":"running","minutes":0,"endsAt":1,"seq":1,"sentAt":1}'
        echo "{\"v\":1,\"state\":\"set\",\"minutes\":5,\"seq\":$i,\"sentAt\":$now_ms}"
        echo "{\"v\":2,\"state\":\"set\",\"minutes\":5,\"seq\":9999999999999999,\"sentAt\":$now_ms}"
        echo "{\"v\":1,\"state\":\"running\",\"minutes\":180,\"endsAt\":$((now_ms + 30000000)),\"seq\":9999999999999,\"sentAt\":$now_ms}"
    done
} | mosquitto_pub "${BROKER_CLIENT_ARGS[@]}" -q 0 -t "talvenor/$EXAM/state" -l ||
    e2e_fail "the flood could not be sent"
exam_same_second room12 room15
after=$(rss room12)
e2e_log "after the flood room12 at $after kB"
# AddressSanitizer holds freed blocks back (its quarantine, up to 256 MB) to
# catch their later use, so there the size says nothing; that build checks
# every read and write of the flood instead.
if [ -n "${EXAM_SANITIZED:-}" ]; then
    e2e_log "built with the sanitizers: the growth is their quarantine's, not checked"
else
    [ $((after - before)) -lt 4096 ] || e2e_fail "room12 grew by $((after - before)) kB during the flood"
fi
EXAM_PASSED=1
