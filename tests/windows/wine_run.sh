#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, as CTest's emulator for the
# Windows build: on a private virtual X screen, in a Wine prefix made for this
# run alone and removed after it. Exits with the program's exit status.
#
# usage: wine_run.sh DLL_DIRS PROGRAM [ARGS...]
#   DLL_DIRS  colon-separated folders with the libraries the program loads
#             (the cross-built Qt, the MinGW run-time)
set -uo pipefail
source "$(dirname "$0")/wine_prefix.sh"
export WINE_DLL_DIRS=$1
shift

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/talvenor-wine.XXXXXX") || exit 1
xvfb_pid=""
cleanup() {
    wine_prefix_stop
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$run_dir"
}
trap cleanup EXIT
export HOME=$run_dir/home XDG_RUNTIME_DIR=$run_dir
mkdir -p "$HOME"
chmod 700 "$run_dir"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$run_dir/display" \
    >"$run_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do
    grep -q '^[0-9]' "$run_dir/display" 2>/dev/null && break
    sleep 0.1
done
grep -q '^[0-9]' "$run_dir/display" || { echo "wine_run: Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n 1 "$run_dir/display")

wine_prefix_make "$run_dir/prefix" || { echo "wine_run: the Wine prefix could not be made"; cat "$run_dir/wineboot.log"; exit 1; }
wine_pass_qt_settings
wine "$@"
