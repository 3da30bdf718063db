#!/usr/bin/env bash
# The real desktop office (talvenor-countdown --lead on Xvfb) and the room
# page: START, PAUSE, RESUME and RESET clicked in the office's window reach
# the page on the office's second; the office's Rooms window lists the page.
# Skips (77) without the built program, Chromium, node or Mosquitto.
here=$(cd "$(dirname "$0")" && pwd)
command -v node >/dev/null || { echo "web: node not installed, skipping"; exit 77; }
command -v "${CHROMIUM:-chromium}" >/dev/null || { echo "web: chromium not installed, skipping"; exit 77; }
[ -d "$here/node_modules/chrome-remote-interface" ] ||
    { echo "web: tests/web/node_modules missing (scripts/setup runs npm ci), skipping"; exit 77; }
[ -x "${PROGRAM:-}" ] || { echo "web: the program is not built, skipping"; exit 77; }

EXAM_CLOCKS_AS_THEY_ARE=1
source "$here/../exam/exam_harness.sh"
source "$here/web_broker.sh"
web_broker_restart || e2e_fail "the broker did not start again with its WebSocket listener"
WEB_BROKER_SPKI=$(web_broker_spki)

exam_window lead lead office "$EXAM_ACCESSIBLE" -- --minutes 30
exam_wait_title 20 lead "exam office, link up"
clicks=()
for button in START PAUSE RESET; do
    e2e_button_centre $button
    clicks+=("WEB_CLICK_$button=$BUTTON_X $BUTTON_Y")
done
env "${clicks[@]}" EXAM="$EXAM" WID="$WID" DISPLAY="$DISPLAY" LEAD_BUS="${EXAM_BUS[lead]}" \
    WEB_BROKER_SPKI="$WEB_BROKER_SPKI" WEB_SHOTS="${WEB_SHOTS:-$E2E_DIR/shots}" \
    ROOMS_READER="$here/../exam/exam_reader.py" node "$here/desktop_office.js" ||
    e2e_fail "the page did not follow the desktop office"
EXAM_PASSED=1
