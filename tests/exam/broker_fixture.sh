#!/usr/bin/env bash
# The exam tests' broker keeps out what a school's broker must keep out, seen
# through Mosquitto's own clients: anonymous clients, wrong passwords and
# unknown accounts, a client that trusts another authority; a room writing
# anything but its windows' status and its clock questions (the exam's
# state, a clock answer, another room's topics, junk below its name) or
# reading another room's messages; a packet larger than the program's
# messages need. And it keeps the exam's retained state through kill -9 and
# a restart.
source "$(dirname "$0")/../e2e/harness.sh"
source "$(dirname "$0")/broker.sh"
broker_installed || { echo "exam: mosquitto not installed, skipping"; exit 77; }
e2e_need mosquitto_pub mosquitto_sub

broker_setup || e2e_fail "could not set up the broker"
broker_start || e2e_fail "the broker did not start"
e2e_log "broker on TLS port $BROKER_PORT, plain port $BROKER_PLAIN_PORT"

# publish EXPECTED_STATUS ACCOUNT TOPIC MESSAGE [EXTRA_OPTIONS...]: publishes
# with ACCOUNT's options (BROKER_CLIENT_ARGS as broker_client_args set them,
# changed by the caller as it likes); its output is in $E2E_DIR/pub.
publish() {
    local want=$1 account=$2 topic=$3 message=$4 status=0
    shift 4
    timeout 20 mosquitto_pub "${BROKER_CLIENT_ARGS[@]}" -q 1 -t "$topic" -m "$message" "$@" \
        >"$E2E_DIR/pub" 2>&1 || status=$?
    if [ "$want" = ok ] && [ $status -ne 0 ]; then
        e2e_fail "$account publishing to $topic failed ($status): $(cat "$E2E_DIR/pub")"
    elif [ "$want" = refused ] && [ $status -eq 0 ]; then
        e2e_fail "$account publishing to $topic ($message) was not refused"
    fi
    return 0
}

# Connections: the right password over TLS and plain works; anonymous, a
# wrong password and an unknown account are refused on both listeners.
for listener in tls plain; do
    broker_client_args office "$listener"
    publish ok office talvenor/check/state "right password"
    without_user=("${BROKER_CLIENT_ARGS[@]:0:${#BROKER_CLIENT_ARGS[@]}-4}")
    for case in anonymous "wrong password" "unknown account"; do
        case $case in
        anonymous) BROKER_CLIENT_ARGS=("${without_user[@]}") ;;
        "wrong password") BROKER_CLIENT_ARGS=("${without_user[@]}" -u office -P "$(broker_password room12)") ;;
        "unknown account") BROKER_CLIENT_ARGS=("${without_user[@]}" -u room99 -P "$(broker_password office)") ;;
        esac
        publish refused office talvenor/check/state "$case"
        grep -qi "not authori[sz]ed" "$E2E_DIR/pub" || e2e_fail "$listener, $case: $(cat "$E2E_DIR/pub")"
        e2e_log "$listener, $case: $(tail -n 1 "$E2E_DIR/pub")"
    done
done

# The broker's certificate: trusted through its own authority under both its
# names; refused by a client that trusts an unrelated authority.
for host in localhost 127.0.0.1; do
    broker_client_args office
    BROKER_CLIENT_ARGS[1]=$host
    publish ok office talvenor/check/state "by $host"
done
broker_client_args office
BROKER_CLIENT_ARGS[5]=$BROKER_OTHER_CA_FILE
publish refused office talvenor/check/state "another authority"
grep -qi "certificate verify failed\|tls" "$E2E_DIR/pub" || e2e_fail "another authority: $(cat "$E2E_DIR/pub")"
e2e_log "another authority: $(tail -n 1 "$E2E_DIR/pub")"

# The ACL, row by row: who publishes (over MQTT 5, so the broker's answer
# says whether it took the message) | to what | the broker's answer | who
# listens | to what | seen by the listener? Each row uses an exam of its own,
# so no row sees another's messages; every message is retained, as a room
# would leave junk behind.
acl_rows=(
    # A room: reads the state and its own answers, writes its windows' status and its questions.
    "room12|rooms/room12/status/main|accepted|office|rooms/+/status/+|seen"
    "room12|rooms/room12/ping|accepted|office|rooms/+/ping|seen"
    "office|state|accepted|room12|state|seen"
    "office|rooms/room12/pong|accepted|room12|rooms/room12/pong|seen"
    # ... and nothing else: not the state, not an answer (its own or another's) ...
    "room12|state|refused|room14|state|not seen"
    "room12|rooms/room12/pong|refused|room12|rooms/room12/pong|not seen"
    "room14|rooms/room12/pong|refused|room12|rooms/room12/pong|not seen"
    # ... not another room's topics, nor other rooms' messages ...
    "room12|rooms/room14/status/main|refused|office|rooms/+/status/+|not seen"
    "room12|rooms/room14/ping|refused|office|rooms/+/ping|not seen"
    "room12|rooms/room12/status/main|accepted|room14|rooms/+/status/+|not seen"
    "room14|rooms/room14/ping|accepted|room12|rooms/+/ping|not seen"
    "office|rooms/room14/pong|accepted|room12|rooms/room14/pong|not seen"
    # ... nor anything else below its name or the exam's: a status needs one window level.
    "room12|rooms/room12/junk|refused|office|#|not seen"
    "room12|rooms/room12/status|refused|office|#|not seen"
    "room12|rooms/room12/status/main/more|refused|office|#|not seen"
    "room12|junk|refused|office|#|not seen"
    # The office: its own window's status passes through the rooms' rules; it
    # speaks for no room.
    "office|rooms/office/status/main|accepted|office|rooms/+/status/+|seen"
    "office|rooms/room12/status/main|refused|office|rooms/+/status/+|not seen"
    "office|rooms/room12/ping|refused|office|rooms/+/ping|not seen"
)
row=0
for line in "${acl_rows[@]}"; do
    IFS='|' read -r writer topic answer reader filter want <<<"$line"
    row=$((row + 1))
    exam=acl-$row
    broker_client_args "$reader"
    # Waits for one message, at most 3 s.
    mosquitto_sub "${BROKER_CLIENT_ARGS[@]}" -i "reader-$row" -q 1 -C 1 -W 3 \
        -t "talvenor/$exam/$filter" >"$E2E_DIR/sub" 2>&1 &
    reader_pid=$!
    deadline=$((SECONDS + 10))
    until grep -q "reader-$row 1 talvenor/$exam/" "$BROKER_DIR/mosquitto.log"; do
        [ $SECONDS -lt $deadline ] || e2e_fail "row $row: $reader did not subscribe"
        sleep 0.05
    done
    broker_client_args "$writer"
    publish ok "$writer" "talvenor/$exam/$topic" "row $row from $writer" -r -V mqttv5
    if grep -q "Not authori[sz]ed" "$E2E_DIR/pub"; then got=refused; else got=accepted; fi
    [ "$got" = "$answer" ] || e2e_fail "row $row: $writer to $topic was $got, want $answer: $(cat "$E2E_DIR/pub")"
    wait "$reader_pid"
    if grep -qx "row $row from $writer" "$E2E_DIR/sub"; then got=seen; else got="not seen"; fi
    [ "$got" = "$want" ] ||
        e2e_fail "row $row: $writer to $topic, $reader on $filter: $got, want $want; $(cat "$E2E_DIR/sub")"
    e2e_log "$writer to $topic: $answer; $reader on $filter: $got"
done

# read_retained ACCOUNT TOPIC: prints the retained message of a topic.
read_retained() {
    broker_client_args "$1"
    timeout 20 mosquitto_sub "${BROKER_CLIENT_ARGS[@]}" -q 1 -C 1 -W 5 -t "$2" 2>&1
}

# Packet size: a retained status as large as the program's largest message
# (4096 bytes) is taken and kept; a room that sends a larger one (over MQTT
# 3.1.1, whose clients the broker cannot tell its limit) loses its
# connection and the broker keeps nothing of it.
head -c 4096 /dev/zero | tr '\0' L >"$E2E_DIR/largest"
head -c 9000 /dev/zero | tr '\0' T >"$E2E_DIR/too-large"
for size in largest too-large; do
    broker_client_args room12
    status=0
    timeout 20 mosquitto_pub "${BROKER_CLIENT_ARGS[@]}" -V mqttv311 -q 1 -r \
        -t "talvenor/sizes/rooms/room12/status/$size" -f "$E2E_DIR/$size" >"$E2E_DIR/pub" 2>&1 || status=$?
    kept=$(read_retained office "talvenor/sizes/rooms/room12/status/$size")
    case $size in
    largest) [ $status -eq 0 ] && [ "$kept" = "$(cat "$E2E_DIR/largest")" ] ||
        e2e_fail "4096 bytes: publishing gave $status ($(cat "$E2E_DIR/pub")), kept ${#kept} bytes" ;;
    too-large) [ $status -ne 0 ] && [[ $kept != *TTTT* ]] ||
        e2e_fail "9000 bytes: publishing gave $status ($(cat "$E2E_DIR/pub")), kept '${kept:0:80}'" ;;
    esac
    e2e_log "$size: publishing gave $status ($(tail -n 1 "$E2E_DIR/pub")); the office reads ${#kept} bytes"
done
grep -q "disconnected due to oversize packet" "$BROKER_DIR/mosquitto.log" ||
    e2e_fail "the broker's log does not name the oversize packet"

# Retained state survives kill -9 and an orderly stop, on the same port: each
# time the office changes it just before.
for stop in broker_kill broker_stop; do
    broker_client_args office
    publish ok office talvenor/kept/state "running until $stop" -r
    # The broker saves after each change; the kill must come after the save
    # that holds this state (a client's connection is a change too, and its
    # save may come before the state's). The file is replaced whole.
    deadline=$((SECONDS + 10))
    until grep -qa "running until $stop" "$BROKER_DIR/data/mosquitto.db" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || e2e_fail "the broker did not save the state"
        sleep 0.05
    done
    port=$BROKER_PORT pid=$BROKER_PID
    $stop
    ! kill -0 "$pid" 2>/dev/null || e2e_fail "the broker still runs after $stop"
    broker_start || e2e_fail "the broker did not start again after $stop"
    [ "$BROKER_PORT" = "$port" ] || e2e_fail "the broker came back on port $BROKER_PORT, not $port"
    kept=$(read_retained room12 talvenor/kept/state)
    [ "$kept" = "running until $stop" ] || e2e_fail "after $stop the retained state is '$kept'"
    e2e_log "after $stop and a restart, room12 reads the retained state '$kept'"
done

# The log on failure names what the broker refused (seen by the tests that
# use it): the refused connections are there.
grep -q "not authorised" "$BROKER_DIR/mosquitto.log" || e2e_fail "the broker's log does not show the refusals"
[[ " $BROKER_ACCOUNTS " != *" bench"* ]] || e2e_fail "the usual broker has extra rooms: $BROKER_ACCOUNTS"
broker_cleanup

# --rooms N (the benchmark's crowd): the usual accounts and N more, each
# with a password of its own.
broker_setup --rooms 3 && broker_start || e2e_fail "the broker with 3 more rooms did not start"
[ "$BROKER_ACCOUNTS" = "office room12 room14 room15 room16 bench01 bench02 bench03" ] ||
    e2e_fail "--rooms 3 made the accounts $BROKER_ACCOUNTS"
broker_client_args bench03
publish ok bench03 talvenor/crowd/rooms/bench03/status/main "bench03 here"
BROKER_CLIENT_ARGS[-1]=$(broker_password bench02)
publish refused bench03 talvenor/crowd/rooms/bench03/status/main "bench03 with bench02's password"
broker_client_args room16
publish ok room16 talvenor/crowd/rooms/room16/status/main "room16 here"
broker_cleanup
e2e_log "passed"
