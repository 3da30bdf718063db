#!/usr/bin/env bash
# A pupil with one room's password tries to move the exam's end in every room
# at the office's take-over. Five rooms follow the office; the office's PC is
# replaced by one whose clock is 5 minutes ahead; as soon as the new office
# asks the rooms where the end lies, the pupil at room16 publishes 50
# statuses under 50 made-up screens of room16's account, each putting the end
# 29 minutes earlier. The new office takes the end the honest rooms agree
# on: neither the office nor any room moves by more than a second.
EXAM_EXTRA_ROOMS=1
source "$(dirname "${BASH_SOURCE[0]}")/exam_harness.sh"
rooms=(room12 room14 room15 room16 bench01)

exam_window lead lead office -- --minutes 30
exam_wait_title 20 lead "exam office, link up"
e2e_click START
e2e_wait_for 10 "clock=00:29 5?"
for room in "${rooms[@]}"; do
    exam_window "$room" follow "$room" "$EXAM_NO_SOUND_SERVER"
done
for room in "${rooms[@]}"; do
    exam_use "$room"
    e2e_wait_for 10 "clock=00:29 ??" start=off pause=off reset=off
done
exam_same_second "${rooms[@]}"
# Each room's status names the end it counts to: it followed before the take-over.
for room in "${rooms[@]}"; do
    deadline=$((SECONDS + 20))
    until [[ $(exam_status "$room") == *'"endsAt":'[1-9]* ]]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "$room's status names no end: $(exam_status "$room")"
        sleep 0.5
    done
done

# The pupil watches the state; at the new office's question it forges.
broker_client_args room16 plain
mosquitto_sub "${BROKER_CLIENT_ARGS[@]}" -i pupil-watch -W 90 -t "talvenor/$EXAM/state" 2>/dev/null |
    while IFS= read -r state; do
        [[ $state == *'"takeover":true'* ]] || continue
        lead=$(grep -o '"lead":[0-9]*' <<<"$state" | cut -d: -f2)
        ends=$(grep -o '"endsAt":[0-9]*' <<<"$state" | cut -d: -f2)
        forged="{\"v\":1,\"room\":\"room16\",\"online\":true,\"shows\":\"00:28:00 running\",\"offset\":0,\"rtt\":3,\"version\":\"1.0.0\",\"sentAt\":$(date +%s%3N),\"lead\":$lead,\"endsAt\":$((ends - 1780000))}"
        /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/forge_statuses.py" "$BROKER_PLAIN_PORT" room16 \
            "$(broker_password room16)" "talvenor/$EXAM/rooms/room16/status/forged" 50 "$forged" &&
            echo "50 statuses for office $lead at $(date +%T.%3N)" >"$E2E_DIR/forged"
        break
    done &

# read_lead: the office's seconds left in SHOWN, and the moments the reading
# began and ended in ms in READ_FROM and READ_TO.
read_lead() {
    exam_use lead
    READ_FROM=$(date +%s%3N)
    e2e_read && e2e_parse_shown
    READ_TO=$(date +%s%3N)
}
read_lead
left_before=$SHOWN from_before=$READ_FROM to_before=$READ_TO
e2e_log "the office shows $left_before s left; its PC is replaced by one 5 minutes ahead"
kill -9 "${EXAM_PID[lead]}"
sleep 2
exam_window lead lead office "$EXAM_ACCESSIBLE" $(exam_shifted +300) -- --minutes 30
exam_use lead
e2e_wait_for 15 "clock=00:2? ??" start=off pause=on
sleep 4
[ -s "$E2E_DIR/forged" ] || e2e_fail "the pupil did not see the take-over"
e2e_log "the pupil sent $(cat "$E2E_DIR/forged")"
grep "took the running exam over" "$E2E_DIR/lead.log" | sed 's/^/  /'

# Every screen at most a second from where the exam's end puts it.
read_lead
earliest=$((left_before - (READ_TO - from_before + 999) / 1000 - 1))
latest=$((left_before - (READ_FROM - to_before) / 1000 + 1))
[ "$SHOWN" -ge "$earliest" ] && [ "$SHOWN" -le "$latest" ] ||
    e2e_fail "the new office shows $SHOWN s left, not $earliest to $latest s"
e2e_log "the new office shows $SHOWN s left ($earliest to $latest s)"
exam_same_second "${rooms[@]}"
exam_wait_room 10 room16 "8 screens"
EXAM_PASSED=1
