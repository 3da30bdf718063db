#!/usr/bin/env bash
# The exam's details through a real broker over TLS: the office sets a
# title, a centre, two papers and 25 % extra time on its command line; a
# room opened in the hall view shows the title in its title bar, follows
# START at the office's second, and a room in its window shows the same.
source "$(dirname "$0")/exam_harness.sh"

exam_window lead lead office -- --title "Summer finals" --centre "Centre 12345" \
    --paper "Mathematics=90" --paper "Physics=105" --extra-time 25
exam_window room12 follow room12 -- --hall
exam_window room14 follow room14

exam_use lead
# The papers set the run: the last standard finish, 105 minutes.
e2e_wait_for 10 "clock=01:45 00"
e2e_click START
e2e_wait_for 10 "clock=01:44 5?"
for room in room12 room14; do
    exam_wait_title 20 $room "exam $EXAM, room $room, link up — Summer finals"
done

# The hall view's room counts with the office: its status says what it shows.
deadline=$((SECONDS + 20))
until [[ $(exam_status room12) == *'"shows":"01:44:'*' running"'* ]]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "room12 in the hall view did not follow START: $(exam_status room12)"
    sleep 0.5
done
exam_same_second room14

# The office's message carries the details as optional fields of version 1.
broker_client_args office
state=$(mosquitto_sub "${BROKER_CLIENT_ARGS[@]}" -C 1 -W 5 -t "talvenor/$EXAM/state" 2>/dev/null)
e2e_log "the office's state: $state"
python3 - "$state" <<'PY' || e2e_fail "the state's details are not as set"
import json, sys
state = json.loads(sys.argv[1])
assert state["v"] == 1, state
d = state["details"]
assert d["title"] == "Summer finals" and d["centre"] == "Centre 12345", d
assert d["papers"] == [{"title": "Mathematics", "minutes": 90}, {"title": "Physics", "minutes": 105}], d
assert d["extra"] == [25], d
PY
EXAM_PASSED=1
