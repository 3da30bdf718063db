# Shared steps of the end-to-end tests (bash, sourced). Each test gets a
# private virtual X screen with a session bus, optionally a private sound
# server, and the built program on them; all of it lives in a temporary folder and is cleaned up
# when the test's shell exits, however it exits.
#
# Expected environment (CTest sets it):
#   PROGRAM       the built talvenor-countdown
#   CLOCK_READER  the clock_reader tool (reads a screenshot of the window)
#   BELL_WATCH    the bell_watch tool (counts the display's bells)
#   SOUND_SERVER  tests/platform/sound_server.sh
#   WINDOW_CLOSE  the window_close tool (closes a window as its close button does)
#   FAKETIME_LIB  libfaketimeMT.so.1
#   E2E_KEEP      a folder where the screenshots of a failed test are kept
#
# The window's client area is 773 x 503; a bare X server has no window
# manager, so the window has no frame and client coordinates are window
# coordinates.

set -uo pipefail

E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/talvenor-e2e.XXXXXX") || exit 1
chmod 700 "$E2E_DIR"

# The program and the tools meet only the test's own screen, session and
# folders, whatever the shell that runs the test has set for its desktop: the
# X platform (not offscreen, not the developer's Wayland desktop), Qt's own
# scaling, style and font resolution, and nothing of the desktop's settings.
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
    QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_SCALE_FACTOR_ROUNDING_POLICY \
    QT_DEVICE_PIXEL_RATIO QT_STYLE_OVERRIDE QT_FONT_DPI QT_IM_MODULE QT_ACCESSIBILITY \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME \
    XDG_SESSION_TYPE XDG_CURRENT_DESKTOP DESKTOP_SESSION DISPLAY XAUTHORITY
# e2e_start_display starts a session bus; until then there is none.
export DBUS_SESSION_BUS_ADDRESS=disabled:
export HOME=$E2E_DIR/home
mkdir -p "$HOME"
export XDG_RUNTIME_DIR=$E2E_DIR
E2E_SHOT=$E2E_DIR/shot.png
E2E_PIDS=()
READING=""

e2e_log() { echo "[$(date +%T.%N | cut -c1-12) +${SECONDS}s] $*"; }

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${E2E_PIDS[@]}"; do
        { wait "$pid"; } 2>/dev/null
    done
    if declare -F sound_server_stop >/dev/null; then
        sound_server_stop
    fi
    if declare -F broker_cleanup >/dev/null; then
        broker_cleanup
    fi
    rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

e2e_fail() {
    e2e_log "FAILED: $*"
    if [ -n "${E2E_KEEP:-}" ] && [ -f "$E2E_SHOT" ]; then
        mkdir -p "$E2E_KEEP"
        cp "$E2E_SHOT" "$E2E_KEEP/$(basename "$0" .sh)-last.png"
        e2e_log "last screenshot kept in $E2E_KEEP"
    fi
    local log
    for log in program valgrind; do
        [ -f "$E2E_DIR/$log.log" ] && sed "s/^/  $log: /" "$E2E_DIR/$log.log" | tail -n 60
    done
    ! declare -F broker_show_log >/dev/null || broker_show_log
    exit 1
}

# Exits 77 (CTest's skip) when a tool the test needs is not installed.
e2e_need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "e2e: $tool not installed, skipping"; exit 77; }
    done
}

# Starts a private X server at 1280 x 800 (or E2E_SCREEN, e.g. 1920x1080x24)
# and exports its DISPLAY. Xvfb picks a free display number itself and writes
# it to the given descriptor. A test may start several, one after the other:
# each has files of its own, or the next one would read the last one's number
# before its own server has written.
E2E_DISPLAYS=0
e2e_start_display() {
    e2e_need Xvfb xdotool import
    E2E_DISPLAYS=$((E2E_DISPLAYS + 1))
    local numberFile=$E2E_DIR/display-$E2E_DISPLAYS
    # -noreset: the server must not restart when a program that was its last
    # client ends, or the next program to start cannot connect meanwhile.
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1280x800x24}" -nolisten tcp -noreset 3>"$numberFile" \
        >"$E2E_DIR/xvfb-$E2E_DISPLAYS.log" 2>&1 &
    E2E_PIDS+=($!)
    local deadline=$((SECONDS + 30))
    until [ -s "$numberFile" ] && grep -q '^[0-9]' "$numberFile"; do
        [ $SECONDS -lt $deadline ] || { cat "$E2E_DIR/xvfb-$E2E_DISPLAYS.log"; e2e_fail "Xvfb did not start"; }
        sleep 0.05
    done
    export DISPLAY=:$(head -n 1 "$numberFile")
    e2e_log "X server on $DISPLAY"
    e2e_start_session_bus
}

# A desktop comes with a session bus, and Qt connects to it at start-up.
# Without one, the bus library forks a helper from a program that already
# runs threads (autolaunch), which in the sanitizer build was seen to hang
# the child and with it the program's start-up.
e2e_start_session_bus() {
    if ! command -v dbus-daemon >/dev/null; then
        export DBUS_SESSION_BUS_ADDRESS=disabled:
        return
    fi
    e2e_run_bus "bus-$E2E_DISPLAYS" --session --address="unix:path=$E2E_DIR/bus-$E2E_DISPLAYS"
    export DBUS_SESSION_BUS_ADDRESS=$E2E_BUS_ADDRESS
}

# e2e_run_bus NAME ARGS...: a dbus-daemon started with ARGS, its log in
# NAME.log, its address in E2E_BUS_ADDRESS once it listens.
e2e_run_bus() {
    local name=$1
    shift
    local addressFile=$E2E_DIR/$name-address
    dbus-daemon "$@" --nofork --nopidfile --print-address=3 3>"$addressFile" \
        >"$E2E_DIR/$name.log" 2>&1 &
    E2E_PIDS+=($!)
    local deadline=$((SECONDS + 30))
    until [ -s "$addressFile" ]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "the bus $name did not start"
        sleep 0.05
    done
    E2E_BUS_ADDRESS=$(head -n 1 "$addressFile")
}

# Starts a private PulseAudio server for the program to play its sounds on.
e2e_start_sound_server() {
    e2e_need pulseaudio pactl
    # shellcheck source=/dev/null
    source "$SOUND_SERVER"
    sound_server_start || e2e_fail "the sound server did not start"
}

# e2e_start_bare_bus: a session bus that offers nothing and starts nothing,
# its address in BARE_BUS: no service folders to activate a desktop's portal
# from, whatever is installed.
e2e_start_bare_bus() {
    cat >"$E2E_DIR/bare-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$E2E_DIR/bare-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    e2e_run_bus bare-bus --config-file="$E2E_DIR/bare-bus.conf"
    BARE_BUS=$E2E_BUS_ADDRESS
}

# e2e_start_program [VAR=value ...] [-- ARGS...]: starts the program with the
# given extra environment and arguments and waits for its window (WID) to be
# shown.
e2e_start_program() {
    local environment=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    env "${environment[@]}" "$PROGRAM" "$@" >"$E2E_DIR/program.log" 2>&1 &
    PROGRAM_PID=$!
    e2e_wait_window
}

# e2e_start_program_under TOOL [ARGS...]: the program run by a tool such as
# valgrind, which then is the process PROGRAM_PID.
e2e_start_program_under() {
    "$@" "$PROGRAM" >"$E2E_DIR/program.log" 2>&1 &
    PROGRAM_PID=$!
    e2e_wait_window
}

# Whether a process runs (a child that has ended but not been waited for
# does not).
e2e_alive() {
    local stat
    { stat=$(<"/proc/$1/stat"); } 2>/dev/null || return 1
    # The state follows the program's name in parentheses.
    stat=${stat##*) }
    [[ $stat != Z* && $stat != X* ]]
}

# What a hung start-up leaves to look at: the screen's windows and, where gdb
# is installed, where each thread of the program stands.
e2e_diagnose() {
    echo "windows on $DISPLAY:"
    xwininfo -root -tree 2>&1 | grep -E '^ +0x' | head -n 20
    if command -v gdb >/dev/null; then
        timeout 60 gdb -p "$PROGRAM_PID" -batch -ex 'thread apply all bt 15' 2>&1 |
            grep -E '^(Thread|#)' | head -n 120
    fi
}

e2e_wait_window() {
    E2E_PIDS+=("$PROGRAM_PID")
    WID=""
    local deadline=$((SECONDS + 120))
    while [ -z "$WID" ]; do
        e2e_alive "$PROGRAM_PID" || e2e_fail "the program exited at start-up"
        [ $SECONDS -lt $deadline ] || { e2e_diagnose; e2e_fail "the window did not appear"; }
        WID=$(xdotool search --onlyvisible --name 'Talvenor' 2>/dev/null | head -n 1)
        [ -n "$WID" ] || sleep 0.1
    done
    e2e_log "program $PROGRAM_PID shows window $WID"
}

# Fills READING with what the window shows now, e.g.
#   clock=00:29 58 digits=blue background=white outline=blue start=off pause=on reset=on scrollbar=hidden
e2e_read() {
    import -silent -window "$WID" "$E2E_SHOT" 2>>"$E2E_DIR/import.log" || return 1
    READING=$("$CLOCK_READER" "$E2E_SHOT" 2>>"$E2E_DIR/reader.log")
}

# e2e_wait_for TIMEOUT_S WORD...: reads the window until the reading holds
# every word (e.g. "clock=00:30 00" "digits=blue"; ? and * match as in file
# names), or fails after the timeout. A test that reads the window its own way
# names its reader in E2E_READER.
e2e_wait_for() {
    local timeout=$1
    shift
    local deadline=$((SECONDS + timeout)) word ok
    for (( ; ; )); do
        if "${E2E_READER:-e2e_read}"; then
            ok=1
            for word in "$@"; do
                # shellcheck disable=SC2053
                [[ " $READING " == *\ $word\ * ]] || ok=0
            done
            [ $ok -eq 1 ] && return 0
        fi
        [ $SECONDS -lt $deadline ] || e2e_fail "waited ${timeout}s for '$*'; the window shows: $READING"
        sleep 0.05
    done
}

# Starts openbox on the test's display and waits until it manages windows.
e2e_start_openbox() {
    e2e_need openbox xprop
    openbox --sm-disable >"$E2E_DIR/openbox.log" 2>&1 &
    E2E_WM_PID=$!
    E2E_PIDS+=("$E2E_WM_PID")
    local deadline=$((SECONDS + 30))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        [ $SECONDS -lt $deadline ] || { cat "$E2E_DIR/openbox.log"; e2e_fail "openbox did not start"; }
        sleep 0.05
    done
}

# The window's place and size on the screen: "X Y WIDTH HEIGHT".
e2e_window_box() {
    xwininfo -id "$WID" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width/ { w = $NF } /^ *Height/ { h = $NF } END { print x, y, w, h }'
}

# e2e_wait_box TIMEOUT_S "X Y WIDTH HEIGHT"
e2e_wait_box() {
    local deadline=$((SECONDS + $1)) box
    until box=$(e2e_window_box) && [ "$box" = "$2" ]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "the window is at '$box', not '$2'"
        sleep 0.1
    done
}

# The time shown as seconds left, from the reading ("clock=02:59 58" -> 10798),
# in SHOWN; empty when a digit could not be read. e2e_seconds_shown prints it.
e2e_parse_shown() {
    SHOWN=""
    [[ $READING =~ ^clock=([0-9]{2}):([0-9]{2})\ ([0-9]{2})\  ]] || return 0
    SHOWN=$((10#${BASH_REMATCH[1]} * 3600 + 10#${BASH_REMATCH[2]} * 60 + 10#${BASH_REMATCH[3]}))
}
e2e_seconds_shown() {
    e2e_parse_shown
    echo "$SHOWN"
}

# e2e_wait_until_at_most TIMEOUT_S SECONDS: reads until the time shown is at
# most that many seconds.
e2e_wait_until_at_most() {
    local timeout=$1 limit=$2 shown
    local deadline=$((SECONDS + timeout))
    for (( ; ; )); do
        if e2e_read; then
            shown=$(e2e_seconds_shown)
            [ -n "$shown" ] && [ "$shown" -le "$limit" ] && return 0
        fi
        [ $SECONDS -lt $deadline ] || e2e_fail "waited ${timeout}s for ${limit}s left; the window shows: $READING"
        sleep 0.05
    done
}

# e2e_button_centre NAME: the middle of a button's place in the window as
# laid out (scale 1), in BUTTON_X and BUTTON_Y.
e2e_button_centre() {
    case $1 in
    START) BUTTON_X=592 BUTTON_Y=346 ;;
    PAUSE) BUTTON_X=337 BUTTON_Y=318 ;;
    RESET) BUTTON_X=140 BUTTON_Y=318 ;;
    *) e2e_fail "no button $1" ;;
    esac
}

# Clicks a button by name, in the middle of its place in the layout.
e2e_click() {
    e2e_button_centre "$1"
    xdotool mousemove --window "$WID" "$BUTTON_X" "$BUTTON_Y" click 1 || e2e_fail "could not click $1"
}

# Presses keys in the window. The scroll bar has the focus while it is shown:
# Home sets 1 minute, End 180, Right one more.
e2e_key() {
    xdotool key --window "$WID" "$@" || e2e_fail "could not press $*"
}

# Counts the display's bells from now on; e2e_bells prints the count so far.
# With a NAME, the count is kept apart from other screens' (one per display).
e2e_watch_bells() {
    local file=$E2E_DIR/bells${1:+-$1}
    "$BELL_WATCH" >"$file" 2>&1 &
    E2E_PIDS+=($!)
    local deadline=$((SECONDS + 20))
    until grep -qs ready "$file"; do
        [ $SECONDS -lt $deadline ] || e2e_fail "bell_watch did not start"
        sleep 0.05
    done
}
e2e_bells() { grep -c '^bell' "$E2E_DIR/bells${1:+-$1}"; }

# The program under libfaketime, its wall clock read from a file that the
# test rewrites while it runs (e2e_set_faketime).
e2e_faketime_env() {
    [ -r "${FAKETIME_LIB:-}" ] || { echo "e2e: libfaketime not installed, skipping"; exit 77; }
    FAKETIME_FILE=$E2E_DIR/faketimerc
    e2e_set_faketime "${1:-+0}"
    FAKETIME_ENV=(LD_PRELOAD="$FAKETIME_LIB" FAKETIME_TIMESTAMP_FILE="$FAKETIME_FILE"
                  FAKETIME_NO_CACHE=1)
}

# Replaced in one step, so the program never reads half a setting.
e2e_set_faketime() {
    echo "$1" >"$FAKETIME_FILE.new" && mv "$FAKETIME_FILE.new" "$FAKETIME_FILE"
}

# e2e_wait_exit PID TIMEOUT_S: waits until the child process has ended and
# returns its exit status, or 124 if it still runs after the timeout.
e2e_wait_exit() {
    local pid=$1 timeout=$2
    local deadline=$((SECONDS + timeout))
    while e2e_alive "$pid"; do
        [ $SECONDS -lt $deadline ] || return 124
        sleep 0.02
    done
    wait "$pid"
}

# e2e_watch TIMEOUT_S CALLBACK: reads the window continuously (a few dozen
# times a second) and calls CALLBACK with the seconds shown after each change
# (READING holds the whole reading) until CALLBACK returns non-zero or the
# timeout passes. Readings that pile up while the callback runs are skipped
# for the latest, so the callback never acts on a stale one.
e2e_watch() {
    local timeout=$1 callback=$2
    local deadline=$((SECONDS + timeout))
    coproc WATCH { exec "$CLOCK_READER" --watch "$WID" 2>>"$E2E_DIR/reader.log"; }
    local watcher=$WATCH_PID fd=${WATCH[0]}
    E2E_PIDS+=("$watcher")
    while :; do
        if ! IFS= read -r -t $((deadline - SECONDS > 0 ? deadline - SECONDS : 1)) \
            -u "$fd" READING; then
            kill "$watcher" 2>/dev/null
            e2e_fail "watched ${timeout}s; the window shows: $READING"
        fi
        while read -r -t 0 -u "$fd" && IFS= read -r -u "$fd" READING; do :; done
        e2e_parse_shown
        [ -n "$SHOWN" ] || continue
        "$callback" "$SHOWN" || break
    done
    kill "$watcher" 2>/dev/null
    wait "$watcher" 2>/dev/null
    return 0
}

# e2e_count_down_at_rates TIMEOUT_S RATE_FOR: watches the count down to no
# seconds left on a faked wall clock (e2e_faketime_env), moving it at the speed
# that RATE_FOR SECONDS_LEFT puts in WANT, from x1 on; each change is logged
# with the sounds the sound server has had so far, when there is one.
e2e_count_down_at_rates() {
    E2E_RATE_FOR=$2
    E2E_RATE=1
    e2e_watch "$1" e2e_follow_rate
}
e2e_follow_rate() {
    "$E2E_RATE_FOR" "$1"
    if [ "$WANT" != "$E2E_RATE" ]; then
        E2E_RATE=$WANT
        e2e_set_faketime "+0 x$E2E_RATE"
        local sounds=""
        ! declare -F sound_server_count >/dev/null || sounds="; $(sound_server_count) sounds so far"
        e2e_log "at ${1}s left: x$E2E_RATE$sounds"
    fi
    [ "$1" -gt 0 ]
}

# Closes the window as a click on its close button does.
e2e_close_window() {
    "$WINDOW_CLOSE" "$WID" || e2e_fail "could not close the window"
}

# Closes the window and waits for the program to end with status 0.
e2e_close_and_wait_exit() {
    e2e_close_window
    local status=0
    e2e_wait_exit "$PROGRAM_PID" 20 || status=$?
    [ "$status" -eq 0 ] || e2e_fail "closing the window: exit status $status (124: still running)"
}

# The processes started by the program, children and their children.
e2e_descendants() {
    local pid=$1 child
    for child in $(pgrep -P "$pid"); do
        echo "$child"
        e2e_descendants "$child"
    done
}

# The windows shown on the screen, one id a line: a message box or any other
# window the program might open shows up here.
e2e_visible_windows() {
    xdotool search --onlyvisible --name '' 2>/dev/null | sort
}

# e2e_double_click X Y: a double-click at a place in the window.
e2e_double_click() {
    xdotool mousemove --window "$WID" "$1" "$2" click --repeat 2 --delay 80 1 ||
        e2e_fail "could not double-click at $1,$2"
}

# The set-up of the clock-change tests: a screen, a sound server whose sounds
# and bells are counted, and the program with libfaketime moving its wall
# clock alone (e2e_set_faketime changes it); its timers run in real time.
e2e_start_with_wall_clock_faked() {
    e2e_start_display
    e2e_start_sound_server
    e2e_watch_bells
    e2e_faketime_env "+0"
    e2e_start_program "${FAKETIME_ENV[@]}" FAKETIME_DONT_FAKE_MONOTONIC=1
}
