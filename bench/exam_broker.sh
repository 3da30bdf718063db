#!/usr/bin/env bash
# The exam benchmark's broker: the tests' private Mosquitto
# (tests/exam/broker.sh) with ROOMS more room accounts, driven by lines on
# stdin and answering each with a line on stdout:
#   kill    kill -9, as a crash would      -> "done"
#   start   the same broker, same ports    -> "done" once it accepts clients
#   pid     the broker's process id        -> "pid N"
# It prints "ready URL CA_FILE ACCOUNTS_DIR" first, and removes everything
# when stdin closes, so a driver that dies leaves no broker behind.
# usage: exam_broker.sh ROOMS [SETTING...]
#   each SETTING a line added to the school's configuration, for measuring
#   another choice ("autosave_on_changes false")
source "$(dirname "${BASH_SOURCE[0]}")/../tests/exam/broker.sh"
settings=("${@:2}")
if [ ${#settings[@]} -gt 0 ]; then
    eval "school_$(declare -f broker_write_config)"
    broker_write_config() {
        school_broker_write_config
        printf '%s\n' "" "# Measured against the school's settings above" "${settings[@]}" \
            >>"$BROKER_DIR/mosquitto.conf"
    }
fi
broker_installed || { echo "exam_broker: mosquitto not installed" >&2; exit 77; }
trap broker_cleanup EXIT
broker_setup --rooms "$1" >&2 && broker_start >&2 || exit 1
echo "ready $BROKER_URL $BROKER_CA_FILE $BROKER_DIR/accounts"
while read -r command; do
    case $command in
    kill) broker_kill && echo done ;;
    start) if broker_start >&2; then echo done; else echo failed; fi ;;
    pid) echo "pid $BROKER_PID" ;;
    *) echo "unknown $command" ;;
    esac
done
