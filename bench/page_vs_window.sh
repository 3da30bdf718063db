#!/usr/bin/env bash
# The room page's second against the exam office's window, read from one
# screen: the desktop office (talvenor-countdown --lead, started counting)
# and the page in Chromium on a display (not headless), one above the other
# on one Xvfb, following through the web tests' broker; screen_changes reads
# both clocks' pixels from the X server every ~2 ms for SECONDS and prints
# each change ("1 <ms>" the office, "2 <ms>" the page). A screenshot of the
# screen goes to SHOT when given.
#
#   page_vs_window.sh BUILD_DIR SECONDS [SHOT]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 seconds=$2 shot=${3:-}
source "$here/../tests/web/web_broker.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/page-vs-window.XXXXXX")
pids=()
cleanup() {
    # Chromium in a session of its own: its helpers end with it.
    [ -z "${browser:-}" ] || kill -- "-$browser" 2>/dev/null
    [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null
    wait ${browser:-} "${pids[@]}" 2>/dev/null
    broker_cleanup
    rm -rf "$work"
}
trap cleanup EXIT
broker_setup >/dev/null && broker_start >/dev/null || { echo "the broker did not start" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 800x1200x24 -nolisten tcp -br 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
mkdir -p "$work/home"
HOME=$work/home XDG_RUNTIME_DIR=$work/home QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: \
    "$build/app/talvenor-countdown" --lead maths --broker "$BROKER_URL" --user office \
    --password-file "$(broker_password_file office)" --ca-file "$BROKER_CA_FILE" --minutes 30 --start \
    >"$work/office.log" 2>&1 &
pids+=($!)
wid=$(timeout 20 xdotool search --sync --onlyvisible --name Talvenor | head -n 1)
[ -n "$wid" ] || { echo "the office's window did not appear" >&2; exit 1; }
xdotool windowmove "$wid" 0 0

password=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' \
    "$(head -n 1 "$(broker_password_file room12)")")
sandbox=()
[ "$(id -u)" != 0 ] || sandbox=(--no-sandbox --test-type)  # Chromium refuses root otherwise
setsid chromium "${sandbox[@]}" --ozone-platform=x11 --user-data-dir="$work/chromium" \
    --ignore-certificate-errors-spki-list="$(web_broker_spki)" \
    --host-resolver-rules='MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1' \
    --no-first-run --no-default-browser-check --disable-background-networking --disable-sync \
    --disable-component-update --disable-default-apps --disable-gpu --hide-scrollbars \
    --window-position=0,600 --window-size=800,600 \
    --app="${WEB_PAGE_URL}room.html#broker=$WEB_BROKER_URL&exam=maths&user=room12&password=$password" \
    >"$work/chromium.log" 2>&1 &
browser=$!
sleep 8  # the page up, its offset measured
[ -z "$shot" ] || import -window root "$shot"
# The office's clock (the band across its digits) and the page's window.
"$build/bench/screen_changes" "$seconds" 0 140 800 100 0 600 800 600
