#!/usr/bin/env bash
# A room in the full-screen view tells its room that it lost the exam office.
# The line above the clock reads "Following the exam office" in grey while
# the exam runs; the broker is killed, and it reads "Lost the exam office
# since <time>" in amber; the broker is back, and so is the grey line. Read
# as a screen reader reads it (AT-SPI) and seen on a screenshot of the
# screen, at the line's place scaled to the screen.
EXAM_CLOCKS_AS_THEY_ARE=1
# Times of day as the C locale writes them: 10:42:07.
export LC_ALL=C.UTF-8
/usr/bin/python3 -c "import gi; gi.require_version('Atspi', '2.0')" 2>/dev/null ||
    { echo "exam: the AT-SPI Python bindings are not installed, skipping"; exit 77; }
source "$(dirname "$0")/exam_harness.sh"

exam_window lead lead office -- --minutes 20 --start
exam_window room12 follow room12 "$EXAM_ACCESSIBLE" -- --fullscreen
exam_use room12

# The line as the room's screen reader reads it.
exam_line() {
    DISPLAY=${EXAM_DISPLAY[room12]} DBUS_SESSION_BUS_ADDRESS=${EXAM_BUS[room12]} \
        /usr/bin/python3 "$(dirname "$0")/exam_reader.py" link 2>&1
}

# exam_wait_line TIMEOUT_S TEXT: until room12's line holds TEXT; the line in LINE.
exam_wait_line() {
    local deadline=$((SECONDS + $1))
    until LINE=$(exam_line) && [[ $LINE == *"$2"* ]]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "room12's line: waited $1 s for '$2'; it reads '$LINE'"
        sleep 0.5
    done
    e2e_log "room12's line: $LINE"
}

# The strip above the clock on the full screen: the layout's 773 x 503 scaled
# by the largest factor that fits, centred; the strip lies between the frame's
# top edge and the clock's rectangle (y 1 to 49 at scale 1), inside the
# rectangle's width (x 68 to 709).
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
read -r strip_x strip_y strip_w strip_h < <(awk -v w="$screen_w" -v h="$screen_h" 'BEGIN {
    s = w / 773 < h / 503 ? w / 773 : h / 503
    ox = int((w - int(773 * s + 0.5)) / 2); oy = int((h - int(503 * s + 0.5)) / 2)
    x0 = ox + int(68 * s + 0.5); x1 = ox + int(709 * s + 0.5)
    y0 = oy + int(4 * s + 0.5);  y1 = oy + int(47 * s + 0.5)
    print x0, y0, x1 - x0, y1 - y0 }')

# The darkest colour drawn in the strip, "R G B": the line's ink.
exam_line_ink() {
    import -silent -window root "$E2E_SHOT" || e2e_fail "no screenshot of room12's screen"
    convert "$E2E_SHOT" -crop "${strip_w}x${strip_h}+${strip_x}+${strip_y}" +repage -depth 8 \
        -format %c histogram:info:- |
        sed -nE 's/^ *[0-9]+: *\(([0-9.]+),([0-9.]+),([0-9.]+).*/\1 \2 \3/p' |
        awk '{ v = $1 + $2 + $3; if (!n++ || v < best) { best = v; ink = int($1) " " int($2) " " int($3) } }
             END { print ink }'
}

# exam_expect_ink grey|amber: until the line's ink is of that kind, for up to 5 s.
exam_expect_ink() {
    local r g b deadline=$((SECONDS + 5))
    while :; do
        read -r r g b < <(exam_line_ink)
        if [ -n "$b" ]; then
            case $1 in
            grey) [ "$r" -lt 160 ] && [ $((r - b)) -lt 16 ] && [ $((b - r)) -lt 16 ] && break ;;
            amber) [ "$r" -lt 200 ] && [ $((r - b)) -gt 80 ] && break ;;
            esac
        fi
        [ $SECONDS -lt $deadline ] || e2e_fail "the line above the clock is not $1 but '$r $g $b'"
        sleep 0.2
    done
    e2e_log "the line's ink on the screen: $r $g $b"
}

exam_wait_line 30 "Following the exam office (exam $EXAM, room room12)"
[ "$(e2e_window_box | cut -d' ' -f3,4)" = "$screen_w $screen_h" ] ||
    e2e_fail "room12 is not full screen: $(e2e_window_box)"
exam_expect_ink grey

e2e_log "the broker is killed"
killed=$(date +%s)
broker_kill
exam_wait_line 30 "Lost the exam office since "
[[ $LINE =~ since\ ([0-9]{2}:[0-9]{2}:[0-9]{2})\ —\ the\ time\ shown\ goes\ on ]] ||
    e2e_fail "the line does not say when, nor that the time goes on: '$LINE'"
lost=$(date -d "today ${BASH_REMATCH[1]}" +%s)
[ "$lost" -ge $((killed - 1)) ] && [ "$lost" -le "$(date +%s)" ] ||
    e2e_fail "lost since ${BASH_REMATCH[1]}: the broker was killed at $(date -d "@$killed" +%T)"
exam_expect_ink amber

broker_start || e2e_fail "the broker did not start again"
e2e_log "the broker is back"
# The room's next try may be up to 30 s away, with jitter.
exam_wait_line 45 "Following the exam office (exam $EXAM, room room12)"
exam_expect_ink grey
EXAM_PASSED=1
