#!/usr/bin/env bash
# full_screen.sh WIDTHxHEIGHT: the program opened as a teacher opens it for an
# exam, `--minutes 45 --start --fullscreen`, on a screen of that size. It
# must cover the screen counting from 45:00, take clicks on PAUSE, RESUME and
# RESET at their scaled places, and go back to the 773 x 503 window with F11
# and with Esc.
size=${1:-1920x1080}
E2E_SCREEN=${size}x24
source "$(dirname "$0")/harness.sh"

width=${size%x*}
height=${size#*x}
# The layout's scale and its place on the screen.
read -r scale left top across down < <(awk -v w="$width" -v h="$height" 'BEGIN {
    s = w / 773 < h / 503 ? w / 773 : h / 503
    across = int(773 * s + 0.5); down = int(503 * s + 0.5)
    printf "%.6f %d %d %d %d\n", s, int((w - across) / 2), int((h - down) / 2), across, down }')

# Reads the full-screen view: the layout's part of the screen brought back to
# 773 x 503 for the clock reader.
read_full_screen() {
    import -silent -window "$WID" "$E2E_DIR/full.png" 2>>"$E2E_DIR/import.log" || return 1
    convert "$E2E_DIR/full.png" -crop "${across}x${down}+${left}+${top}" +repage \
        -filter Box -resize '773x503!' "$E2E_SHOT" || return 1
    READING=$("$CLOCK_READER" "$E2E_SHOT" 2>>"$E2E_DIR/reader.log")
}

# wait_full_screen TIMEOUT_S WORD...: as e2e_wait_for, on the full-screen view.
wait_full_screen() { E2E_READER=read_full_screen e2e_wait_for "$@"; }

# Clicks a button in the middle of its scaled place.
click_full_screen() {
    local x y
    e2e_button_centre "$1"
    read -r x y < <(awk -v x="$BUTTON_X" -v y="$BUTTON_Y" -v s="$scale" -v l="$left" -v t="$top" \
        'BEGIN { printf "%d %d\n", l + x * s, t + y * s }')
    xdotool mousemove --window "$WID" "$x" "$y" click 1 || e2e_fail "could not click $1"
}

e2e_start_display
e2e_start_program -- --minutes 45 --start --fullscreen
e2e_log "screen $size: scale $scale, layout ${across}x${down} at $left,$top"

e2e_wait_box 20 "0 0 $width $height"
wait_full_screen 20 "clock=00:4[45] ??" digits=blue start=off pause=on reset=on scrollbar=hidden
[[ $READING == clock=00:44\ 5* || $READING == clock=00:45\ 00* ]] ||
    e2e_fail "not counting from 45:00: $READING"
e2e_log "opened: $READING"

click_full_screen PAUSE
sleep 1.5
read_full_screen || e2e_fail "could not read the screen"
paused=${READING%% digits*}
sleep 1.5
read_full_screen || e2e_fail "could not read the screen"
[ "${READING%% digits*}" = "$paused" ] || e2e_fail "counting on while paused: $paused, then $READING"
e2e_log "paused at $paused"

click_full_screen PAUSE  # RESUME
deadline=$((SECONDS + 10))
while read_full_screen && [ "${READING%% digits*}" = "$paused" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "RESUME did not count on from $paused"
    sleep 0.2
done
e2e_log "resumed: $READING"

click_full_screen RESET
wait_full_screen 10 "clock=00:45 00" start=on pause=off reset=off scrollbar=shown

# Back to the window: centred on the screen, since it opened full screen.
centred="$(((width - 773) / 2)) $(((height - 503) / 2)) 773 503"
e2e_key F11
e2e_wait_box 20 "$centred"
e2e_wait_for 10 "clock=00:45 00" start=on scrollbar=shown
e2e_key F11
e2e_wait_box 20 "0 0 $width $height"
wait_full_screen 10 "clock=00:45 00" start=on
e2e_key Escape
e2e_wait_box 20 "$centred"
e2e_wait_for 10 "clock=00:45 00" start=on scrollbar=shown
e2e_log "back in the window: $READING"
