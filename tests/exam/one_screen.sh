#!/usr/bin/env bash
# The same room window started twice on one PC (a shortcut double-clicked,
# the log-on start and a manual one): the second says that this screen
# already shows the exam, asks the first to come forward and ends with status
# 3; the first keeps its one connection, never taken over. A window killed
# leaves its claim to the next start, and another --screen runs beside it.
EXAM_CLOCKS_AS_THEY_ARE=1
source "$(dirname "${BASH_SOURCE[0]}")/exam_harness.sh"

exam_window lead lead office -- --minutes 20
exam_wait_title 20 lead "link up"
exam_window room12 follow room12 "$EXAM_NO_SOUND_SERVER"
exam_wait_title 20 room12 "link up"
takeovers() { grep -c "already connected, closing old connection" "$BROKER_DIR/mosquitto.log"; }

# second_start [ARGS...]: room12 started again on the first one's screen, in
# the foreground for at most 20 s; its status in STATUS, its words in $E2E_DIR/second.log.
second_start() {
    STATUS=0
    DISPLAY=${EXAM_DISPLAY[room12]} timeout 20 "$PROGRAM" --follow "$EXAM" --broker "$BROKER_URL" \
        --user room12 --password-file "$(broker_password_file room12)" --ca-file "$BROKER_CA_FILE" "$@" \
        >"$E2E_DIR/second.log" 2>&1 || STATUS=$?
}
second_start
[ "$STATUS" = 3 ] || e2e_fail "the second start ended with $STATUS: $(cat "$E2E_DIR/second.log")"
grep -q "this screen already shows exam $EXAM (account room12" "$E2E_DIR/second.log" ||
    e2e_fail "the second start did not say why: $(cat "$E2E_DIR/second.log")"
e2e_log "second start: $STATUS, $(cat "$E2E_DIR/second.log")"
deadline=$((SECONDS + 5))
until grep -q "asked this window to come forward" "$E2E_DIR/room12.log"; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the first window was not asked to come forward"
    sleep 0.1
done
kill -0 "${EXAM_PID[room12]}" || e2e_fail "the first window is gone"
exam_wait_title 5 room12 "link up"
[ "$(takeovers)" = 0 ] || e2e_fail "connections were taken over: $(grep 'already connected' "$BROKER_DIR/mosquitto.log")"

e2e_log "another --screen on the same PC runs beside it"
second_start --screen 0
[ "$STATUS" = 124 ] || e2e_fail "a window on another screen ended with $STATUS: $(cat "$E2E_DIR/second.log")"

e2e_log "the first window is killed; the next start takes its place"
kill -9 "${EXAM_PID[room12]}"
wait "${EXAM_PID[room12]}" 2>/dev/null
exam_window room12 follow room12 "$EXAM_NO_SOUND_SERVER"
exam_wait_title 20 room12 "link up"
[ "$(takeovers)" = 0 ] || e2e_fail "connections were taken over: $(grep 'already connected' "$BROKER_DIR/mosquitto.log")"
EXAM_PASSED=1
