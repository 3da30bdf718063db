#!/usr/bin/env bash
# The exam office and two rooms through a real broker over TLS, the rooms'
# clocks 7 s ahead and 4.5 s behind: each room waits for the office, locked;
# then follows START, PAUSE, RESUME and RESET at the office's second, and
# reports its clock offset.
source "$(dirname "$0")/exam_harness.sh"

exam_window lead lead office -- --minutes 20
exam_window room12 follow room12 $(exam_shifted +7)
exam_window room14 follow room14 $(exam_shifted -4.5)

for room in room12 room14; do
    exam_wait_title 20 $room "room $room, waiting for the exam office, link up"
    exam_use $room
    e2e_wait_for 10 "start=off" "pause=off" "reset=off"
done
exam_wait_title 10 lead "exam office, link up"

exam_use lead
e2e_click START
e2e_wait_for 10 "clock=00:19 5?"
for room in room12 room14; do
    exam_use $room
    e2e_wait_for 10 "clock=00:19 5?" start=off pause=off reset=off scrollbar=hidden
    exam_wait_title 5 $room "exam $EXAM, room $room, link up"
done
# The offsets are measured within a round of probes; then the same second.
sleep 2
exam_same_second room12 room14

status=$(exam_status room12)
e2e_log "room12's status: $status"
offset=$(python3 -c 'import json,sys; print(round(json.loads(sys.argv[1])["offset"]))' "$status")
[ "$offset" -gt -7300 ] && [ "$offset" -lt -6700 ] || e2e_fail "room12's offset $offset ms, not about -7000"

exam_pause room12 room14
paused=$PAUSED
sleep 2
for room in room12 room14; do
    exam_use $room
    e2e_read && e2e_parse_shown
    [ "$SHOWN" = "$paused" ] || e2e_fail "$room moved to $SHOWN s during the pause at $paused s"
done
e2e_log "paused at $paused s everywhere"

exam_use lead
e2e_click PAUSE  # RESUME
e2e_wait_until_at_most 5 $((paused - 1))
exam_same_second room12 room14

exam_use lead
e2e_click RESET
e2e_wait_for 10 "clock=00:20 00"
for room in room12 room14; do
    exam_use $room
    e2e_wait_for 10 "clock=00:20 00" digits=blue start=off pause=off reset=off scrollbar=shown
done
e2e_log "RESET reached both rooms"
EXAM_PASSED=1
