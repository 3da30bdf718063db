#!/usr/bin/env bash
# The hall view of the zip's program under Wine on a 1920x1080 screen, as on
# a Windows exam room's PC: `--hall` with a Chinese title, two papers and
# 25 % extra time covers the screen in the hall's dark, its light digits at
# least 35 % of the screen's height, and they count; P pauses and resumes
# the run from the keyboard.
#
# Environment (CTest sets it): ZIP.
E2E_SCREEN=1920x1080x24
source "$(dirname "$0")/../e2e/harness.sh"
source "$(dirname "$0")/wine_prefix.sh"
e2e_need wine wineboot wineserver unzip convert python3
[ -f "$ZIP" ] || e2e_fail "no zip at $ZIP"
unzip -q "$ZIP" -d "$E2E_DIR/unpacked" || e2e_fail "could not unzip $ZIP"
PROGRAM=$(echo "$E2E_DIR"/unpacked/*/talvenor-countdown.exe)
[ -f "$PROGRAM" ] || e2e_fail "no talvenor-countdown.exe in the zip's folder"

e2e_start_display
# Names in any language reach the program from a UTF-8 locale.
export LC_ALL=C.UTF-8
WINE_DLL_DIRS="" wine_prefix_make "$E2E_DIR/prefix" || e2e_fail "the Wine prefix could not be made"
trap 'wine_prefix_stop; e2e_cleanup' EXIT
e2e_log "Wine prefix ready"
wine "$PROGRAM" --hall --title "數學 Mathematics" --centre "Centre 12345" \
    --paper "Paper 1=40" --paper "Paper 2=45" --extra-time 25 --start >"$E2E_DIR/program.log" 2>&1 &
PROGRAM_PID=$!
e2e_wait_window

# READING: cover=yes when the screen's corners are the hall's dark; the
# height in rows of the tallest block of light ink across the middle.
read_hall() {
    e2e_alive "$PROGRAM_PID" || e2e_fail "the program has ended: $(cat "$E2E_DIR/program.log")"
    import -silent -window root "$E2E_DIR/hall.png" 2>/dev/null || return 1
    READING=$(convert "$E2E_DIR/hall.png" -depth 8 rgb:- | python3 -c '
import sys
width, height = 1920, 1080
data = sys.stdin.buffer.read()
row = lambda y: data[3 * width * y: 3 * width * (y + 1)]
dark = all(data[3 * (y * width + x): 3 * (y * width + x) + 3] == bytes((18, 18, 18))
           for x in (2, width - 3) for y in (2, height - 3))
# The longest run of rows that hold light ink (any channel past 240).
best = run = 0
for y in range(height):
    run = run + 1 if max(row(y)) > 240 else 0
    best = max(best, run)
print("cover=" + ("yes" if dark else "no"), f"digits={best}")')
}
E2E_READER=read_hall e2e_wait_for 90 cover=yes
digits=${READING#*digits=}
e2e_log "hall view under Wine: $READING"
[ "$digits" -ge $((1080 * 35 / 100)) ] || e2e_fail "the digits are $digits px high, under 35 % of 1080"

middle() { convert "$E2E_DIR/hall.png" -crop 1920x360+0+360 +repage -depth 8 rgb:- | md5sum; }
counting() {
    read_hall
    local first
    first=$(middle)
    sleep 2.2
    read_hall
    [ "$(middle)" != "$first" ]
}
counting || e2e_fail "the hall view's digits stand still"
xdotool key --window "$WID" p
sleep 1.2
! counting || e2e_fail "P did not pause the run"
xdotool key --window "$WID" p
sleep 0.5
counting || e2e_fail "P did not resume the run"
e2e_log "P paused and resumed the run from the hall view"
