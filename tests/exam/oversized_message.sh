#!/usr/bin/env bash
# A room's account may publish anything onto its own topics, 30 MB too. The
# office asks the broker, when it connects, for no packet larger than a valid
# message (MQTT 5's Maximum Packet Size), so the broker drops the 30 MB for it:
# none of it reaches the office's memory, and the office goes on hearing its
# rooms. The broker here takes the 30 MB in (any limit of its own that the
# school's configuration sets is left out for this test, and its
# acknowledgement is checked), so the office's request alone keeps it out.
EXAM_CLOCKS_AS_THEY_ARE=1
source "$(dirname "${BASH_SOURCE[0]}")/exam_harness.sh"
e2e_need mosquitto_pub head

# The broker again, on the same ports, without a packet size limit.
eval "school_$(declare -f broker_write_config)"
broker_write_config() {
    school_broker_write_config
    sed -i -E '/^[[:space:]]*(max_packet_size|message_size_limit)[[:space:]]/d' "$BROKER_DIR/mosquitto.conf"
}
broker_stop
broker_start || e2e_fail "the broker without a size limit did not start"

exam_window lead lead office "$EXAM_ACCESSIBLE" -- --minutes 20
exam_wait_title 20 lead "exam office, link up"
# The office's peak size: a message read whole and freed at once leaves the
# present size as it was.
peak() { awk '/^VmHWM/ { print $2 }' "/proc/${EXAM_PID[lead]}/status"; }
sleep 2
echo 5 >"/proc/${EXAM_PID[lead]}/clear_refs" || e2e_fail "the office's peak size cannot be reset"
before=$(peak)

head -c $((30 * 1024 * 1024)) /dev/zero | tr '\0' 'x' >"$E2E_DIR/30mb"
broker_client_args room12 plain
# QoS 1: mosquitto_pub ends well only once the broker has acknowledged it.
timeout 60 mosquitto_pub "${BROKER_CLIENT_ARGS[@]}" -q 1 -t "talvenor/$EXAM/rooms/room12/status/big" \
    -f "$E2E_DIR/30mb" || e2e_fail "the broker did not take the 30 MB message in"
e2e_log "room12's 30 MB message was taken in by the broker"
# Long enough for the broker to have sent it on, had the office asked for it.
sleep 3
after=$(peak)
e2e_log "the office's peak size: $before kB before, $after kB after"
if [ -n "${EXAM_SANITIZED:-}" ]; then
    e2e_log "built with the sanitizers: sizes are their quarantine's, not checked"
else
    [ $((after - before)) -lt 1024 ] || e2e_fail "the office grew by $((after - before)) kB at its peak"
fi

# Still at work: a room that joins now is listed, and the link is up.
exam_window room14 follow room14 "$EXAM_NO_SOUND_SERVER"
exam_wait_room 20 room14 "online since"
exam_wait_title 5 lead "exam office, link up"
EXAM_PASSED=1
