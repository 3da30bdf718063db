# Shared steps of the exam's end-to-end tests (bash, sourced after nothing
# else): the end-to-end harness, a private broker (broker.sh), and windows
# that lead or follow the exam "hall-b", each on an X screen of its own so
# each can be read and its bells counted alone.

source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/broker.sh"

broker_installed || { echo "exam: mosquitto not installed, skipping"; exit 77; }
# A test that shifts no clock says so with EXAM_CLOCKS_AS_THEY_ARE=1.
[ -r "${FAKETIME_LIB:-}" ] || [ "${EXAM_CLOCKS_AS_THEY_ARE:-}" = 1 ] ||
    { echo "exam: libfaketime not installed, skipping"; exit 77; }
trap 'broker_show_log_on_failure; broker_cleanup; e2e_cleanup' EXIT
broker_show_log_on_failure() { [ "${EXAM_PASSED:-0}" = 1 ] || broker_show_log; }
# EXAM_EXTRA_ROOMS=N adds the room accounts bench01 ... to the usual ones.
broker_setup ${EXAM_EXTRA_ROOMS:+--rooms "$EXAM_EXTRA_ROOMS"} && broker_start || e2e_fail "the broker did not start"
e2e_log "broker at $BROKER_URL"

EXAM=hall-b
declare -A EXAM_DISPLAY EXAM_BUS EXAM_WID EXAM_PID

# exam_window NAME lead|follow ACCOUNT [VAR=VALUE...] [-- ARGS...]: a window
# on a new screen, its log in $E2E_DIR/NAME.log. EXAM_RUNNER (an array, such
# as (wine)) runs the program when set; EXAM_TRUST=system leaves out the
# test's authority, so the window trusts the system's.
exam_window() {
    local name=$1 role=$2 account=$3
    shift 3
    local environment=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    local trust=(--ca-file "$BROKER_CA_FILE")
    [ "${EXAM_TRUST:-}" != system ] || trust=()
    if [ -n "${EXAM_DISPLAY[$name]:-}" ]; then
        export DISPLAY=${EXAM_DISPLAY[$name]}
    else
        e2e_start_display
        e2e_watch_bells "$name"
    fi
    env "${environment[@]}" ${EXAM_RUNNER[@]+"${EXAM_RUNNER[@]}"} "$PROGRAM" \
        "--$role" "$EXAM" --broker "$BROKER_URL" --user "$account" \
        --password-file "$(broker_password_file "$account")" ${trust[@]+"${trust[@]}"} "$@" \
        >>"$E2E_DIR/$name.log" 2>&1 &
    PROGRAM_PID=$!
    e2e_wait_window
    EXAM_DISPLAY[$name]=$DISPLAY
    EXAM_BUS[$name]=$DBUS_SESSION_BUS_ADDRESS
    EXAM_WID[$name]=$WID
    EXAM_PID[$name]=$PROGRAM_PID
}

# With no sound server (EXAM_NO_SOUND_SERVER) every sound of the program
# rings the bell, which e2e_watch_bells NAME counts per screen.
EXAM_NO_SOUND_SERVER=PULSE_SERVER=unix:$E2E_DIR/no-server

# A room's clock shifted by SECONDS (libfaketime), its timers in real time.
exam_shifted() {
    echo LD_PRELOAD="$FAKETIME_LIB" FAKETIME="$1" FAKETIME_DONT_FAKE_MONOTONIC=1
}

exam_use() {
    export DISPLAY=${EXAM_DISPLAY[$1]}
    WID=${EXAM_WID[$1]}
    PROGRAM_PID=${EXAM_PID[$1]}
    E2E_SHOT=$E2E_DIR/$1.png
}

exam_title() { DISPLAY=${EXAM_DISPLAY[$1]} xdotool getwindowname "${EXAM_WID[$1]}"; }

# exam_wait_title TIMEOUT_S NAME TEXT: until the window's title holds TEXT.
exam_wait_title() {
    local deadline=$((SECONDS + $1))
    until [[ $(exam_title "$2") == *"$3"* ]]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "$2: waited $1 s for '$3' in the title '$(exam_title "$2")'"
        sleep 0.1
    done
}

exam_words() {
    local word out=""
    for word in $READING; do
        case $word in digits=* | background=* | outline=*) out+="$word " ;; esac
    done
    echo "$out"
}

# exam_same_second ROOM...: each room shows the lead's second and colours.
# The lead is read between two readings of the room; the lead's value must
# lie between them: the same second within the time of the readings. A
# reading (a screenshot and its decoding) takes well under a second on an
# idle machine and more on a loaded one, so the two may be a few apart.
exam_same_second() {
    local room try before after lead leadWords roomWords
    for room; do
        for try in 1 2 3 4 5 6; do
            exam_use "$room" && e2e_read && e2e_parse_shown && before=$SHOWN && roomWords=$(exam_words)
            exam_use lead && e2e_read && e2e_parse_shown && lead=$SHOWN && leadWords=$(exam_words)
            exam_use "$room" && e2e_read && e2e_parse_shown && after=$SHOWN
            if [ -n "$before" ] && [ -n "$lead" ] && [ -n "$after" ] && [ "$before" -ge "$lead" ] &&
                [ "$lead" -ge "$after" ] && [ $((before - after)) -le 4 ] && [ "$roomWords" = "$leadWords" ]; then
                e2e_log "$room shows the lead's $lead s ($leadWords)"
                continue 2
            fi
            e2e_log "$room read $before/$after ($roomWords), lead $lead ($leadWords): again"
            sleep 0.3
        done
        e2e_fail "$room does not show the lead's second"
    done
}

# The office's Rooms window read through AT-SPI, as a screen reader reads it:
# the lead runs with EXAM_ACCESSIBLE among its variables.
EXAM_ACCESSIBLE=QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exam_rooms() {
    DISPLAY=${EXAM_DISPLAY[lead]} DBUS_SESSION_BUS_ADDRESS=${EXAM_BUS[lead]} \
        /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/exam_reader.py" rooms
}

# exam_wait_room TIMEOUT_S ROOM TEXT: until the Rooms window's row of ROOM
# holds TEXT.
exam_wait_room() {
    local deadline=$((SECONDS + $1)) row
    while :; do
        row=$(exam_rooms 2>&1 | grep "^$2 |")
        [[ $row != *"$3"* ]] || break
        [ $SECONDS -lt $deadline ] || e2e_fail "the Rooms window: waited $1 s for '$3' in $2's row '$row'"
        sleep 0.5
    done
    e2e_log "the Rooms window: $row"
}

# exam_pause ROOM...: PAUSE clicked on the lead; each room shows the second
# the lead stopped at, which is left in PAUSED.
exam_pause() {
    local room
    exam_use lead
    e2e_click PAUSE
    e2e_wait_for 5 pause=on
    sleep 1.5
    e2e_read && e2e_parse_shown
    PAUSED=$SHOWN
    for room; do
        exam_use "$room"
        e2e_read && e2e_parse_shown
        [ "$SHOWN" = "$PAUSED" ] || e2e_fail "$room shows $SHOWN s while the office paused at $PAUSED s"
    done
}

# exam_status ROOM: the retained status of one of the room's windows, as the office reads it.
exam_status() {
    broker_client_args office
    mosquitto_sub "${BROKER_CLIENT_ARGS[@]}" -C 1 -W 5 -t "talvenor/$EXAM/rooms/$1/status/+" 2>/dev/null
}
