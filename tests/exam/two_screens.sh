#!/usr/bin/env bash
# Two projectors in a hall on one PC: two windows on room12's account, on the
# two monitors of one display (--screen left and --screen right). Each has a
# connection of its own, so neither takes the other's over (one client id
# for both had the broker close one for the other a dozen times in 12 s);
# both follow the office; the office lists room12 once, "2 screens". A window
# started again takes its own place back: room12 keeps two statuses, not
# three. The room is online while either window is, offline when neither is.
# A pupil with room12's password who connects under the ids a window could
# be computed to have (the account and the screen keys) knocks none off.
EXAM_CLOCKS_AS_THEY_ARE=1
source "$(dirname "${BASH_SOURCE[0]}")/exam_harness.sh"
e2e_need xrandr

exam_window lead lead office "$EXAM_ACCESSIBLE" -- --minutes 20
exam_wait_title 20 lead "link up"

E2E_SCREEN=1600x600x24 e2e_start_display
xrandr --setmonitor left 800/200x600/150+0+0 none >/dev/null &&
    xrandr --setmonitor right 800/200x600/150+800+0 none >/dev/null || e2e_fail "xrandr could not make two monitors"
hall=$DISPLAY

# hall_window NAME: room12 on the hall's display, on the monitor NAME. The
# harness finds the first window of a display; this finds the window's own.
hall_window() {
    EXAM_DISPLAY[$1]=$hall
    exam_window "$1" follow room12 "$EXAM_NO_SOUND_SERVER" -- --screen "$1"
    local deadline=$((SECONDS + 20)) wid=""
    until wid=$(DISPLAY=$hall xdotool search --all --onlyvisible --pid "${EXAM_PID[$1]}" --name Talvenor 2>/dev/null) &&
        [ -n "$wid" ]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "$1: no window of its own"
        sleep 0.1
    done
    EXAM_WID[$1]=$(head -n 1 <<<"$wid")
    e2e_log "$1: window $(tr "\n" " " <<<"$wid")of program ${EXAM_PID[$1]}"
}
connections() { grep -c "New client connected from .* as talvenor/$EXAM/room12/" "$BROKER_DIR/mosquitto.log"; }
takeovers() { grep -c "already connected, closing old connection" "$BROKER_DIR/mosquitto.log"; }

hall_window left
hall_window right
for window in left right; do
    exam_wait_title 20 $window "link up"
done
exam_use lead
e2e_click START
e2e_wait_for 10 "clock=00:19 5?"
sleep 12
exam_same_second left right
e2e_log "after 12 s: $(connections) connections of room12, $(takeovers) taken over"
[ "$(takeovers)" = 0 ] || e2e_fail "the broker took connections over: $(grep 'already connected' "$BROKER_DIR/mosquitto.log")"
[ "$(connections)" = 2 ] || e2e_fail "room12's windows connected $(connections) times, not once each"
grep -o "as talvenor/$EXAM/room12/[^ ]*" "$BROKER_DIR/mosquitto.log" | sed 's/^/  /'
# statuses: room12's retained statuses, one line each.
statuses() {
    broker_client_args office
    mosquitto_sub "${BROKER_CLIENT_ARGS[@]}" --retained-only -W 2 -v -t "talvenor/$EXAM/rooms/room12/status/+" 2>/dev/null
}
for key in $(statuses | cut -d' ' -f1 | sed 's|.*/||'); do
    broker_client_args room12
    mosquitto_sub "${BROKER_CLIENT_ARGS[@]}" -i "talvenor/$EXAM/room12/$key" -C 1 -W 3 \
        -t "talvenor/$EXAM/state" >/dev/null 2>&1
    e2e_log "a pupil connected as talvenor/$EXAM/room12/$key"
done
[ "$(statuses | wc -l)" = 2 ] || e2e_fail "room12's statuses: $(statuses)"
[ "$(takeovers)" = 0 ] || e2e_fail "the pupil took a window's connection over: $(grep 'already connected' "$BROKER_DIR/mosquitto.log")"
exam_wait_room 10 room12 "2 screens"

e2e_log "the left window is killed and started again"
kill -9 "${EXAM_PID[left]}"
hall_window left
exam_wait_title 20 left "link up"
exam_same_second left right
[ "$(statuses | grep -c '"online":true')" = 2 ] && [ "$(statuses | wc -l)" = 2 ] ||
    e2e_fail "room12's statuses after the restart: $(statuses)"
exam_wait_room 10 room12 "2 screens"

e2e_log "the right window is closed"
exam_use right
e2e_close_and_wait_exit
deadline=$((SECONDS + 10))
until row=$(exam_rooms 2>&1 | grep "^room12 |") && [[ $row == *"online since"* && $row != *screens* ]]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "room12 with one window left: '$row'"
    sleep 0.5
done
e2e_log "the Rooms window: $row"
exam_use left
e2e_close_and_wait_exit
exam_wait_room 10 room12 "offline since"
EXAM_PASSED=1
