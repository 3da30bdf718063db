#!/usr/bin/env bash
# Rooms whose clocks are far off, and an office replaced mid-exam by a PC
# whose clock is 5 minutes ahead. Two rooms, 2 hours behind and 5 minutes
# behind, join 3 s after START and show the office's second at once. The
# office is killed and started again 5 minutes ahead: the rooms keep the
# exam's end, the new office shows what they show, and its PAUSE and RESUME
# reach them at the same second.
source "$(dirname "$0")/exam_harness.sh"

exam_window lead lead office -- --minutes 30
exam_wait_title 20 lead "exam office, link up"
e2e_click START
e2e_wait_for 10 "clock=00:29 5?"
sleep 3
exam_window room12 follow room12 $(exam_shifted -7200)
exam_window room14 follow room14 $(exam_shifted -300)
for room in room12 room14; do
    exam_use $room
    e2e_wait_for 5 "clock=00:29 ??" start=off pause=off reset=off
    exam_wait_title 5 $room "exam $EXAM, room $room, link up"
done
exam_same_second room12 room14

e2e_log "the office's PC is replaced by one 5 minutes ahead"
kill -9 "${EXAM_PID[lead]}"
sleep 2
exam_window lead lead office $(exam_shifted +300) -- --minutes 30
exam_use lead
e2e_wait_for 15 "clock=00:29 ??" start=off pause=on
exam_same_second room12 room14

exam_pause room12 room14
paused=$PAUSED
exam_use lead
e2e_click PAUSE  # RESUME
e2e_wait_until_at_most 5 $((paused - 1))
exam_same_second room12 room14
EXAM_PASSED=1
