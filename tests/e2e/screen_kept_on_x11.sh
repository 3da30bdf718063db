#!/usr/bin/env bash
# Without a session bus, or with one that offers no way to keep the screen
# on, the program suspends the X screen saver itself while a run is shown.
# The X server's saver is set to come on after 2 s without input: in the Set
# state it comes on; during a run, paused or not, it never does; after RESET,
# and after a close mid-run, it comes on again.
source "$(dirname "$0")/harness.sh"

e2e_need xset dbus-daemon
e2e_start_display

stays_off() {
    "$SAVER_STATE" stays-off "$2" >>"$E2E_DIR/saver.log" 2>&1 ||
        e2e_fail "$1: the screen saver came on; $(tail -n 3 "$E2E_DIR/saver.log")"
    e2e_log "$1: the screen saver stayed off for $2 s"
}

comes_on() {
    "$SAVER_STATE" comes-on "$2" >>"$E2E_DIR/saver.log" 2>&1 ||
        e2e_fail "$1: the screen saver did not come on within $2 s"
    e2e_log "$1: the screen saver came on"
}

# Input ends the saver; the window is read only once the screen shows again.
wake() {
    xdotool mousemove --window "$WID" 5 5 mousemove --window "$WID" 6 6
    sleep 0.3
}

# run_with BUS: a run kept on and a close mid-run, the program on that bus.
run_with() {
    local bus=$1
    # Off while the program starts: a blank screen cannot be read.
    xset s off
    e2e_start_program DBUS_SESSION_BUS_ADDRESS="$bus"
    e2e_wait_for 30 "clock=00:30 00" start=on
    xset s 2
    comes_on "set" 10
    wake
    e2e_click START
    e2e_wait_for 10 "clock=00:29 5?" start=off pause=on
    stays_off "running" 5
    e2e_click PAUSE
    stays_off "paused" 4
    e2e_click PAUSE
    stays_off "resumed" 3
    e2e_click RESET
    comes_on "after reset" 10
    wake
    e2e_click START
    e2e_wait_for 10 "clock=00:29 5?" start=off
    stays_off "running again" 4
    e2e_close_and_wait_exit
    comes_on "after the close" 10
}

e2e_log "no session bus"
run_with disabled:
e2e_log "a session bus without a screen saver service or portal"
e2e_start_bare_bus
run_with "$BARE_BUS"
