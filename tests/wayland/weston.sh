# Shared steps of the Wayland tests (bash, sourced, after tests/e2e/harness.sh
# for its folder, clean-up, logging and waiting). Each test starts its own
# weston 10 with the pixman renderer and the desktop shell, on a socket in
# the test's private runtime folder, and the built program on it as a native
# Wayland client. What the program shows is read from the compositor's own
# screenshots (weston's screenshooter, which --debug opens to clients), not
# from the program.
#
# Input: weston's headless backend has no input devices, and Debian's weston
# ships neither its test plugin nor a virtual-input protocol, so nothing can
# press a key or click there. The tests that need keys and clicks run the
# same compositor with its X11 backend, nested in a private Xvfb, and drive it
# with xdotool: weston reads those X events as a person's keyboard and mouse
# and passes them to the program over its own seat, as on a desktop. The
# tests without input (start-up, --fullscreen) run on the headless backend.
# GNOME's compositor, mutter 43, runs the same way (wl_start_mutter): nested
# in an X window, read from that window, driven through it. The round trips
# run there: through weston's X11 backend a click was lost now and then on a
# quiet machine, even without weston's on-screen keyboard (turned off below,
# as it raced with the clicks).
#
# Expected environment (CTest sets it): as harness.sh, and
#   FIND_CLIENT_AREA  the find_client_area tool
#   WL_DECORATIONS    "on" for Qt's own title bar, "off" for none

export QT_QPA_PLATFORM=wayland
if [ "${WL_DECORATIONS:-on}" = off ]; then
    export QT_WAYLAND_DISABLE_WINDOWDECORATION=1
else
    unset QT_WAYLAND_DISABLE_WINDOWDECORATION
fi
WL_WIDTH=1024
WL_HEIGHT=768
WL_FULL=$E2E_DIR/output.png
# A failed test keeps the whole output beside the window's picture.
eval "e2e_fail_reading() $(declare -f e2e_fail | tail -n +2)"
e2e_fail() {
    [ -z "${E2E_KEEP:-}" ] || [ ! -f "$WL_FULL" ] ||
        { mkdir -p "$E2E_KEEP" && cp "$WL_FULL" "$E2E_KEEP/$(basename "$0" .sh)-$WL_DECORATIONS-output.png"; }
    e2e_fail_reading "$@"
}
mkdir -p "$E2E_DIR/shots"

# wl_start_weston headless|x11 [IDLE_SECONDS]: starts weston on an output of
# WL_WIDTH x WL_HEIGHT and exports its WAYLAND_DISPLAY; the screen never
# blanks unless an idle time is given.
wl_start_weston() {
    e2e_need weston weston-screenshooter convert
    local backend=$1 idle=${2:-0}
    if [ "$backend" = x11 ]; then
        E2E_SCREEN=${WL_WIDTH}x${WL_HEIGHT}x24 e2e_start_display
    else
        unset DISPLAY
    fi
    WL_WESTONS=$((${WL_WESTONS:-0} + 1))
    # No on-screen keyboard: weston starts one by default, and a press on a
    # button that Qt answers by asking for text input raced with it for the
    # click (clicks lost now and then, more often on a quiet machine).
    printf '[input-method]\npath=\n' >"$E2E_DIR/weston.ini"
    weston --backend="$backend-backend.so" --use-pixman --width="$WL_WIDTH" --height="$WL_HEIGHT" \
        --debug --idle-time="$idle" --socket="weston-$WL_WESTONS" --config="$E2E_DIR/weston.ini" \
        --log="$E2E_DIR/weston.log" >"$E2E_DIR/weston.out" 2>&1 &
    WESTON_PID=$!
    E2E_PIDS+=("$WESTON_PID")
    export WAYLAND_DISPLAY=weston-$WL_WESTONS
    # Up once the screenshooter gets a picture of the desktop.
    local deadline=$((SECONDS + 60))
    until wl_shot 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || { tail -n 20 "$E2E_DIR/weston.log"; e2e_fail "weston did not start"; }
        sleep 0.2
    done
    if [ "$backend" = x11 ]; then
        WL_X_WINDOW=$(sed -n 's/.*x11 output .*window id \([0-9]*\).*/\1/p' "$E2E_DIR/weston.log" | head -n 1)
        [ -n "$WL_X_WINDOW" ] || e2e_fail "no weston window on $DISPLAY"
        # Keys go to the X window under the pointer: weston's.
        wl_park_pointer
    fi
    e2e_log "weston ($backend) on $WAYLAND_DISPLAY, decorations $WL_DECORATIONS"
}

# wl_start_mutter: GNOME's own compositor instead, nested in a window on a
# private Xvfb (with the session bus it needs), its output WL_WIDTH x
# WL_HEIGHT; Qt's title bar is drawn, as GNOME always has clients draw it.
wl_start_mutter() {
    e2e_need mutter convert xwininfo
    E2E_SCREEN=${WL_WIDTH}x${WL_HEIGHT}x24 e2e_start_display
    WL_MUTTERS=$((${WL_MUTTERS:-0} + 1))
    MUTTER_DEBUG_DUMMY_MODE_SPECS=${WL_WIDTH}x${WL_HEIGHT} mutter --nested --wayland --no-x11 \
        --wayland-display="mutter-$WL_MUTTERS" >"$E2E_DIR/mutter.log" 2>&1 &
    E2E_PIDS+=($!)
    export WAYLAND_DISPLAY=mutter-$WL_MUTTERS
    local deadline=$((SECONDS + 60))
    until [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] &&
        WL_X_WINDOW=$(xwininfo -root -children | awk '/"mutter"/ { print $1; exit }') &&
        [ -n "$WL_X_WINDOW" ]; do
        [ $SECONDS -lt $deadline ] || { tail -n 20 "$E2E_DIR/mutter.log"; e2e_fail "mutter did not start"; }
        sleep 0.2
    done
    WL_SHOT_FROM_X=1
    wl_park_pointer
    e2e_log "mutter on $WAYLAND_DISPLAY"
}

# The whole output as the compositor shows it, in WL_FULL: weston's own
# screenshot, or the nested compositor's X window. Fails when the compositor
# has not painted one in 10 s, as when its output sleeps.
wl_shot() {
    if [ -n "${WL_SHOT_FROM_X:-}" ]; then
        import -window "$WL_X_WINDOW" "$WL_FULL.new.png" 2>>"$E2E_DIR/shooter.log" &&
            mv "$WL_FULL.new.png" "$WL_FULL"
        return
    fi
    (cd "$E2E_DIR/shots" && rm -f ./*.png &&
        timeout 10 weston-screenshooter >>"$E2E_DIR/shooter.log" 2>&1) &&
        mv "$E2E_DIR/shots/"*.png "$WL_FULL" 2>/dev/null
}

# wl_start_compositor: the one WL_COMPOSITOR names, weston (X11 backend, the
# default) or mutter, for tests that need keys and clicks.
wl_start_compositor() {
    case ${WL_COMPOSITOR:-weston} in
    weston) wl_start_weston x11 ;;
    mutter) wl_start_mutter ;;
    *) e2e_fail "no compositor $WL_COMPOSITOR" ;;
    esac
}

# wl_start_program [ARGS...]: the program on the compositor; its window is
# waited for by reading.
wl_start_program() {
    "$PROGRAM" "$@" >"$E2E_DIR/program.log" 2>&1 &
    PROGRAM_PID=$!
    E2E_PIDS+=("$PROGRAM_PID")
}

# Reads the window: READING as the clock reader gives it, after
# "at=X,Y title=yes|no" (the client area's place on the output, and whether a
# title bar of Qt's is drawn right above it). Fails to read when no client
# area with its whole blue frame is on the output.
wl_read_window() {
    e2e_alive "$PROGRAM_PID" || e2e_fail "the program has ended"
    wl_shot || return 1
    local at x y title=no
    at=$("$FIND_CLIENT_AREA" "$WL_FULL" 2>>"$E2E_DIR/reader.log") || { READING="no window"; return 1; }
    read -r x y <<<"$at"
    convert "$WL_FULL" -crop "773x503+$x+$y" +repage "$E2E_SHOT" || return 1
    # Qt's decorations: a light grey title bar, its lowest rows plain all
    # along the client area's width, and a border of the same grey beside it.
    local grey="239,239,239 239,239,239"
    [ "$y" -lt 30 ] || [ "$x" -lt 3 ] || [ "$(wl_colours "773x3+$x+$((y - 4))")" != "$grey" ] ||
        [ "$(wl_colours "3x503+$((x - 3))+$y")" != "$grey" ] || title=yes
    WIN_X=$x WIN_Y=$y
    READING="at=$x,$y title=$title $(QT_QPA_PLATFORM=offscreen "$CLOCK_READER" "$E2E_SHOT" 2>>"$E2E_DIR/reader.log")"
}

# wl_colours WxH+X+Y: the darkest and the lightest colour of a part of the
# output, "R,G,B R,G,B".
wl_colours() {
    convert "$WL_FULL" -crop "$1" +repage \
        -format '%[fx:int(255*minima.r)],%[fx:int(255*minima.g)],%[fx:int(255*minima.b)] %[fx:int(255*maxima.r)],%[fx:int(255*maxima.g)],%[fx:int(255*maxima.b)]' \
        info: 2>>"$E2E_DIR/reader.log"
}

# The full-screen view's layout on the output: scaled to the largest size
# that fits, centred.
read -r WL_SCALE WL_LEFT WL_TOP WL_ACROSS WL_DOWN < <(awk -v w="$WL_WIDTH" -v h="$WL_HEIGHT" 'BEGIN {
    s = w / 773 < h / 503 ? w / 773 : h / 503
    across = int(773 * s + 0.5); down = int(503 * s + 0.5)
    printf "%.6f %d %d %d %d\n", s, int((w - across) / 2), int((h - down) / 2), across, down }')

# Reads the full-screen view: READING as the clock reader gives it from the
# layout's part of the output brought back to 773 x 503, after
# "cover=yes|no": whether the view covers the output, white around the layout
# and the layout's blue frame on the four edges of its place.
wl_read_full_screen() {
    e2e_alive "$PROGRAM_PID" || e2e_fail "the program has ended"
    wl_shot || return 1
    local cover=yes white="255,255,255 255,255,255" blue="0,0,255 0,0,255"
    local right=$((WL_LEFT + WL_ACROSS - 1)) bottom=$((WL_TOP + WL_DOWN - 1))
    # The bands above and below (or left and right of) the layout.
    if [ "$WL_TOP" -gt 0 ]; then
        [ "$(wl_colours "${WL_WIDTH}x${WL_TOP}+0+0")" = "$white" ] || cover=no
        [ "$(wl_colours "${WL_WIDTH}x$((WL_HEIGHT - bottom - 1))+0+$((bottom + 1))")" = "$white" ] || cover=no
    fi
    if [ "$WL_LEFT" -gt 0 ]; then
        [ "$(wl_colours "${WL_LEFT}x${WL_HEIGHT}+0+0")" = "$white" ] || cover=no
        [ "$(wl_colours "$((WL_WIDTH - right - 1))x${WL_HEIGHT}+$((right + 1))+0")" = "$white" ] || cover=no
    fi
    local edge
    for edge in "${WL_ACROSS}x1+$WL_LEFT+$WL_TOP" "${WL_ACROSS}x1+$WL_LEFT+$bottom" \
                "1x${WL_DOWN}+$WL_LEFT+$WL_TOP" "1x${WL_DOWN}+$right+$WL_TOP"; do
        [ "$(wl_colours "$edge")" = "$blue" ] || cover=no
    done
    convert "$WL_FULL" -crop "${WL_ACROSS}x${WL_DOWN}+${WL_LEFT}+${WL_TOP}" +repage \
        -filter Box -resize '773x503!' "$E2E_SHOT" || return 1
    READING="cover=$cover $(QT_QPA_PLATFORM=offscreen "$CLOCK_READER" "$E2E_SHOT" 2>>"$E2E_DIR/reader.log")"
}

# wl_wait_window TIMEOUT_S WORD... and wl_wait_full_screen TIMEOUT_S WORD...:
# as e2e_wait_for, on the window and on the full-screen view.
wl_wait_window() { E2E_READER=wl_read_window e2e_wait_for "$@"; }
wl_wait_full_screen() { E2E_READER=wl_read_full_screen e2e_wait_for "$@"; }

# The title bar the window is expected to have.
wl_title() { [ "${WL_DECORATIONS:-on}" = off ] && echo title=no || echo title=yes; }

# Input, on the X11 backend only: a key, a click or a double-click at a place
# on the output. The compositor draws the pointer into its screenshots, so
# after a click it is parked where no reading looks: in the full-screen view
# right of the clock's rectangle, near the layout's top; above the window in
# its usual places.
wl_park_pointer() {
    xdotool mousemove --window "$WL_X_WINDOW" \
        "$(awk -v s="$WL_SCALE" -v l="$WL_LEFT" 'BEGIN { printf "%d", l + 740 * s }')" \
        "$(awk -v s="$WL_SCALE" -v t="$WL_TOP" 'BEGIN { printf "%d", t + 20 * s }')"
}
# Keys through the X server's test extension go where the pointer is, as a
# person's do: to weston, which passes them to the window it has activated.
wl_key() { xdotool key "$@" || e2e_fail "could not press $*"; }
# The pointer comes to rest before the button goes down, as a hand's does. A
# press sent in the same moment as the pointer's arrival over the window was
# lost on a quiet machine (weston 10's X11 backend, Qt 6.4's Wayland client),
# every time for RESET in screen_kept_on; with the pointer at rest first, never.
wl_click() {
    xdotool mousemove --window "$WL_X_WINDOW" "$1" "$2" sleep 0.3 click 1 ||
        e2e_fail "could not click at $1,$2"
    wl_park_pointer
}
wl_double_click() {
    xdotool mousemove --window "$WL_X_WINDOW" "$1" "$2" sleep 0.3 click --repeat 2 --delay 80 1 ||
        e2e_fail "could not double-click at $1,$2"
    wl_park_pointer
}

# wl_click_button NAME: a click in the middle of a button in the window, as
# last read (wl_read_window).
wl_click_button() {
    e2e_button_centre "$1"
    wl_click $((WIN_X + BUTTON_X)) $((WIN_Y + BUTTON_Y))
}
