#!/usr/bin/env bash
# Missing fonts: with none of the layout's faces or their usual substitutes
# (only DejaVu Sans left), and then with no fonts at all, the window still
# opens at its size with its layout, shows the time, and counts.
source "$(dirname "$0")/harness.sh"

e2e_start_display

# Reads the window with the same fonts the program has, so the reader's
# digits are drawn in the same fallback face.
check_window() {
    local what=$1
    e2e_start_program FONTCONFIG_FILE="$FONTCONFIG_FILE"
    eval "$(xdotool getwindowgeometry --shell "$WID")"
    [ "$WIDTH"x"$HEIGHT" = 773x503 ] || e2e_fail "$what: the window is ${WIDTH}x$HEIGHT"
    e2e_wait_for 30 "clock=00:30 00" digits=blue background=white outline=blue \
        start=on pause=off reset=off scrollbar=shown
    e2e_log "$what: $READING"
    e2e_click START
    e2e_wait_for 10 "clock=00:29 5?" start=off pause=on reset=on scrollbar=hidden
    e2e_close_window
    local status=0
    e2e_wait_exit "$PROGRAM_PID" 20 || status=$?
    [ "$status" -eq 0 ] || e2e_fail "$what: exit status $status"
    grep -i 'font' "$E2E_DIR/program.log" | head -n 3 | sed 's/^/  program said: /'
    [ -z "${E2E_SHOTS:-}" ] || cp "$E2E_SHOT" "$E2E_SHOTS/missing-fonts-${what// /-}.png"
    return 0
}

dejavu=$(fc-list -f '%{file}\n' 'DejaVu Sans' 2>/dev/null | head -n 1)
[ -n "$dejavu" ] || { echo "e2e: DejaVu Sans not installed, skipping"; exit 77; }
cat >"$E2E_DIR/dejavu-only.conf" <<XML
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>$(dirname "$dejavu")</dir>
  <cachedir>$E2E_DIR/fontcache</cachedir>
</fontconfig>
XML
export FONTCONFIG_FILE=$E2E_DIR/dejavu-only.conf
[ -z "$(fc-list 'Liberation Serif')" ] || e2e_fail "the font configuration still has Liberation Serif"
check_window "only DejaVu Sans"

cat >"$E2E_DIR/no-fonts.conf" <<XML
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <cachedir>$E2E_DIR/fontcache</cachedir>
</fontconfig>
XML
export FONTCONFIG_FILE=$E2E_DIR/no-fonts.conf
[ -z "$(fc-list)" ] || e2e_fail "the font configuration still has fonts"
check_window "no fonts"
