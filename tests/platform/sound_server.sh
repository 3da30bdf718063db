#!/usr/bin/env bash
# A private PulseAudio server for tests, and a count of the event sounds that
# reach it. Every sound the program plays through the server shows up as one
# new sink input on the server's null sink; the bell fallback does not.
#
# As a library (bash):
#   source tests/platform/sound_server.sh
#   sound_server_start            # exports XDG_RUNTIME_DIR, PULSE_SERVER, PULSE_COOKIE
#   ./talvenor-countdown &        # started after sound_server_start, so it finds the server
#   sound_server_wait_count 5 30  # wait up to 30 s for 5 sounds; prints the count
#   sound_server_count            # the sounds so far
#   sound_server_files            # the file each of them was played from
#   sound_server_stop
#
# As a command:
#   sound_server.sh expect N PROGRAM [ARGS...]
#       runs PROGRAM against a private server and succeeds when it exits 0 and
#       exactly N sounds arrived. Exits 77 (skip) when PulseAudio is missing.
#
# Works as root in a container without D-Bus or a user session: the server
# lives in a temporary folder that serves as its runtime and home folder.
# Safe to source from scripts that run under `set -euo pipefail`.

sound_server_start() {
    SOUND_SERVER_DIR=$(mktemp -d "${TMPDIR:-/tmp}/sound-server.XXXXXX") || return 1
    chmod 700 "$SOUND_SERVER_DIR"
    export XDG_RUNTIME_DIR=$SOUND_SERVER_DIR
    export PULSE_SERVER=unix:$SOUND_SERVER_DIR/native
    export PULSE_COOKIE=$SOUND_SERVER_DIR/.config/pulse/cookie
    # Clients must not start a server of their own when this one is gone.
    export PULSE_CLIENTCONFIG=$SOUND_SERVER_DIR/client.conf
    printf 'autospawn = no\n' >"$PULSE_CLIENTCONFIG"

    HOME=$SOUND_SERVER_DIR pulseaudio --daemonize=no --system=false -n \
        --exit-idle-time=-1 --disallow-exit --disable-shm=yes \
        --log-target="file:$SOUND_SERVER_DIR/pulseaudio.log" --log-level=info \
        --load="module-null-sink sink_name=test_sink" \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$SOUND_SERVER_DIR/native" \
        </dev/null >/dev/null 2>&1 &
    SOUND_SERVER_PID=$!

    local tries
    for tries in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        if ! kill -0 "$SOUND_SERVER_PID" 2>/dev/null; then
            echo "sound_server: pulseaudio did not start; its log:" >&2
            cat "$SOUND_SERVER_DIR/pulseaudio.log" >&2
            return 1
        fi
        sleep 0.1
    done

    SOUND_SERVER_EVENTS=$SOUND_SERVER_DIR/events.log
    pactl subscribe >"$SOUND_SERVER_EVENTS" 2>&1 &
    SOUND_SERVER_SUBSCRIBER_PID=$!
    # A volume change the subscriber reports shows that it listens, so no
    # sound that follows is missed.
    for tries in $(seq 100); do
        pactl set-sink-volume test_sink "$((90 + tries % 2))%" >/dev/null 2>&1 || true
        grep -q "on sink #" "$SOUND_SERVER_EVENTS" && return 0
        sleep 0.1
    done
    echo "sound_server: the event subscriber did not start" >&2
    return 1
}

sound_server_count() {
    grep -c "Event 'new' on sink-input" "$SOUND_SERVER_EVENTS" || true
}

# The file each sound so far was played from, one a line, in order: the
# server's log names every new stream's properties at the info level.
sound_server_files() {
    sed -n 's/^.*sink-input\.c: *media\.filename = "\(.*\)"$/\1/p' \
        "$SOUND_SERVER_DIR/pulseaudio.log"
}

# sound_server_wait_count N [TIMEOUT_S]: waits until N sounds arrived, prints
# the count, and fails if they did not arrive in time.
sound_server_wait_count() {
    local want=$1 timeout=${2:-10} count
    local deadline=$((SECONDS + timeout))
    while :; do
        count=$(sound_server_count)
        if [ "$count" -ge "$want" ]; then
            echo "$count"
            return 0
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "$count"
            return 1
        fi
        sleep 0.1
    done
}

sound_server_stop() {
    local pid
    for pid in ${SOUND_SERVER_SUBSCRIBER_PID:-} ${SOUND_SERVER_PID:-}; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "${SOUND_SERVER_DIR:-}" ]; then
        rm -rf "$SOUND_SERVER_DIR"
    fi
    unset SOUND_SERVER_PID SOUND_SERVER_SUBSCRIBER_PID SOUND_SERVER_DIR SOUND_SERVER_EVENTS
}

sound_server_expect() {
    local want=$1
    shift
    if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
        echo "sound_server: pulseaudio or pactl not installed, skipping" >&2
        return 77
    fi
    sound_server_start || { sound_server_stop; return 1; }
    local status=0
    "$@" || status=$?
    local count
    count=$(sound_server_wait_count "$want" 10)
    # Give a stray extra sound the time to show up before judging.
    sleep 0.5
    count=$(sound_server_count)
    sound_server_stop
    echo "sound server received $count event sounds, expected $want; program exit status $status"
    [ "$status" -eq 0 ] && [ "$count" -eq "$want" ]
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case "${1:-}" in
    expect)
        shift
        sound_server_expect "$@"
        exit $?
        ;;
    *)
        echo "usage: $0 expect N PROGRAM [ARGS...]" >&2
        exit 2
        ;;
    esac
fi
