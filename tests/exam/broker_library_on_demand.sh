#!/usr/bin/env bash
# libmosquitto, and libssl with it, are loaded only by a window that leads
# or follows an exam: a single timer maps neither.
set -uo pipefail
source "$(dirname "$0")/broker.sh"
broker_installed || { echo "mosquitto not installed, skipping"; exit 77; }
export QT_QPA_PLATFORM=offscreen
folder=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; broker_cleanup; rm -rf "$folder"' EXIT
broker_setup && broker_start || { echo "the broker did not start"; exit 1; }

maps_after() {  # maps_after SECONDS PID: the libraries the process has mapped
    sleep "$1"
    grep -oE '/[^ ]*lib(mosquitto|ssl)[^ /]*' "/proc/$2/maps" | sort -u
}

"$PROGRAM" >"$folder/single.log" 2>&1 &
pids+=($!)
single=$(maps_after 3 "${pids[0]}")
"$PROGRAM" --follow hall-b --broker "$BROKER_URL" --user room12 \
    --password-file "$(broker_password_file room12)" --ca-file "$BROKER_CA_FILE" >"$folder/room.log" 2>&1 &
pids+=($!)
room=$(maps_after 3 "${pids[1]}")
echo "single timer maps: ${single:-nothing of the broker}"
echo "follower maps: $room"
[ -z "$single" ] || { echo "FAILED: the single timer loaded the broker's libraries"; exit 1; }
grep -q libmosquitto <<<"$room" && grep -q libssl <<<"$room" ||
    { echo "FAILED: the follower did not load libmosquitto and libssl"; cat "$folder/room.log"; exit 1; }
