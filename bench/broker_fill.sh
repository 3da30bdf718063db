#!/usr/bin/env bash
# What one room account can leave on the broker: the tests' broker with the
# school's configuration (docs/mosquitto/), plus the lines given, filled with
# COUNT retained statuses from room12 (broker_fill.js). Prints the broker's
# memory and database before and after (the database saved after the flood),
# and the office state's delays before and during it.
# usage: broker_fill.sh COUNT [SETTING...]
#   e.g. broker_fill.sh 20000 "plugin /usr/lib/mosquitto/talvenor_retain.so"
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/exam/broker.sh"
count=$1
settings=("${@:2}")
eval "school_$(declare -f broker_write_config)"
broker_write_config() {
    school_broker_write_config
    printf '%s\n' "" "${settings[@]}" >>"$BROKER_DIR/mosquitto.conf"
}
broker_installed || { echo "broker_fill: mosquitto not installed" >&2; exit 77; }
[ -d "$here/../tests/web/node_modules/mqtt" ] || { echo "broker_fill: tests/web/node_modules missing (scripts/setup)" >&2; exit 77; }
trap broker_cleanup EXIT
broker_setup >&2 && broker_start >&2 || { broker_show_log; exit 1; }
rss() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$BROKER_PID/status"; }
db() { local f=$BROKER_DIR/data/mosquitto.db; [ -f "$f" ] && awk -v b="$(stat -c %s "$f")" 'BEGIN { printf "%.2f", b / 1048576 }' || echo 0; }
sleep 2
echo "before: broker memory $(rss) MB, database $(db) MB"
node "$here/broker_fill.js" "$count" || { broker_show_log; exit 1; }
sleep 3  # the database is saved every second
echo "after:  broker memory $(rss) MB, database $(db) MB"
retained=$(timeout 40 mosquitto_sub -h 127.0.0.1 -p "$BROKER_PLAIN_PORT" -u office -P "$(broker_password office)" \
    -t 'talvenor/fill/rooms/+/status/+' -W 30 2>/dev/null | wc -l)
echo "statuses a new office finds retained: $retained"
