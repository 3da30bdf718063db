#!/usr/bin/env bash
# docs/mosquitto/talvenor_retain.c built as docs/EXAMS.md says and loaded
# into the tests' broker (the school's configuration): what a room's account
# publishes retained still reaches an office that listens, but the broker
# keeps none of it; the office's state it keeps. Exits 77 (skip) without
# Mosquitto, its plugin headers (mosquitto-dev) or gcc.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/broker.sh"
skip() { echo "retain_plugin: $*, skipping"; exit 77; }
fail() { echo "retain_plugin: FAILED: $*"; broker_show_log; exit 1; }
broker_installed || skip "mosquitto not installed"
command -v gcc >/dev/null || skip "gcc not installed"
[ -f /usr/include/mosquitto_plugin.h ] || skip "mosquitto-dev not installed"

trap broker_cleanup EXIT
broker_setup >/dev/null || fail "the broker's set-up"
plugin=$BROKER_DIR/talvenor_retain.so
gcc -O2 -Wall -Wextra -Werror -fPIC -shared "$here/../../docs/mosquitto/talvenor_retain.c" -o "$plugin" ||
    fail "the plugin does not build"
eval "school_$(declare -f broker_write_config)"
broker_write_config() {
    school_broker_write_config
    printf 'plugin %s\nplugin_opt_office office\n' "$plugin" >>"$BROKER_DIR/mosquitto.conf"
}
broker_start >/dev/null || fail "the broker with the plugin did not start"
grep -q "talvenor_retain: only office leaves retained messages" "$BROKER_DIR/mosquitto.log" ||
    fail "the broker's log does not say the plugin is loaded"

as() { echo -h 127.0.0.1 -p "$BROKER_PLAIN_PORT" -u "$1" -P "$(broker_password "$1")"; }
statuses=talvenor/maths/rooms/+/status/+
# shellcheck disable=SC2046
timeout 30 mosquitto_sub $(as office) -t "$statuses" -q 1 -C 40 >"$BROKER_DIR/heard" &
listener=$!
sleep 1
for i in $(seq 1 40); do
    # shellcheck disable=SC2046
    mosquitto_pub $(as room12) -q 1 -r -t "talvenor/maths/rooms/room12/status/screen$i" -m "{\"v\":1,\"n\":$i}" ||
        fail "room12's status $i was refused"
done
# shellcheck disable=SC2046
mosquitto_pub $(as office) -q 1 -r -t talvenor/maths/state -m '{"v":1,"state":"set","minutes":30}' ||
    fail "the office's state was refused"
wait $listener || fail "the listening office heard $(wc -l <"$BROKER_DIR/heard") of room12's 40 statuses"
echo "a listening office heard room12's 40 statuses"

# An office that connects now finds the state and no status.
# shellcheck disable=SC2046
timeout 20 mosquitto_sub $(as office) -t 'talvenor/maths/#' -q 1 -v -W 3 >"$BROKER_DIR/found" 2>/dev/null
found_statuses=$(grep -c '/status/' "$BROKER_DIR/found")
found_state=$(grep -c '^talvenor/maths/state ' "$BROKER_DIR/found")
[ "$found_state" -eq 1 ] || fail "a new office found the state $found_state times"
[ "$found_statuses" -eq 0 ] || fail "a new office found $found_statuses of room12's statuses kept"
echo "a new office found the office's state and none of room12's statuses: passed"
