#!/usr/bin/env bash
# Runs one of the room page's tests (NAME.js in this folder) with the tests'
# broker and its WebSocket listener. Exits 77 (skip) when Chromium, node,
# the driver (scripts/setup installs it) or Mosquitto is missing.
#
#   run.sh NAME      (or a script's path: a benchmark of the page)
#
# WEB_SHOTS: where screenshots go (default: a temporary folder, removed).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=$1

skip() { echo "web: $*, skipping"; exit 77; }
command -v node >/dev/null || skip "node not installed"
command -v "${CHROMIUM:-chromium}" >/dev/null || skip "chromium not installed"
[ -d "$here/node_modules/chrome-remote-interface" ] || skip "tests/web/node_modules missing (scripts/setup runs npm ci)"
source "$here/web_broker.sh"
broker_installed || skip "mosquitto not installed"

trap 'broker_cleanup' EXIT
broker_setup && broker_start || { broker_show_log; exit 1; }
WEB_BROKER_SPKI=$(web_broker_spki)
WEB_MOSQUITTO=$(broker_program)
export WEB_MOSQUITTO
export WEB_BROKER_SPKI
export WEB_SHOTS=${WEB_SHOTS:-$BROKER_DIR/shots}
status=0
script=$here/$name.js
[[ $name != */* ]] || script=$name
node "$script" || status=$?
[ $status -eq 0 ] || broker_show_log
exit $status
