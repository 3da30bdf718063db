#!/usr/bin/env bash
# The screen during a run on a compositor that has neither the desktop's
# screen saver service nor the portal. Where it offers Wayland's idle-inhibit
# protocol, the output stays lit and counting for several idle times (with a
# short idle time weston's shell fades the output out, then it sleeps and
# paints no more). Where it does not (weston 10 does not offer it), the
# program says once on stderr that the screen may blank.
source "$(dirname "$0")/../e2e/harness.sh"
source "$(dirname "$0")/weston.sh"

idle=8
# The program's session bus offers neither service and activates no portal,
# whatever the machine has installed.
e2e_need dbus-daemon
e2e_start_bare_bus

# The compositor asked first, with its screen never going idle.
wl_start_weston x11
if timeout 10 weston-info 2>/dev/null | grep -q "'zwp_idle_inhibit_manager_v1'"; then
    kill "$WESTON_PID"
    e2e_wait_exit "$WESTON_PID" 20
    wl_start_weston x11 "$idle"
    DBUS_SESSION_BUS_ADDRESS=$BARE_BUS wl_start_program --minutes 5 --start
    wl_wait_window 30 "clock=00:04 5?" start=off
    started=$SECONDS
    last=$READING
    while [ $((SECONDS - started)) -lt $((idle * 3)) ]; do
        sleep 2
        wl_read_window || e2e_fail "the output went dark $((SECONDS - started)) s into the run: $READING"
        [[ ${READING%% digits*} != "${last%% digits*}" ]] || e2e_fail "not counting on: $last, then $READING"
        last=$READING
    done
    e2e_log "idle inhibited: lit and counting for $((SECONDS - started)) s: $READING"
    ! grep -q "may blank" "$E2E_DIR/program.log" || e2e_fail "the program warned: $(cat "$E2E_DIR/program.log")"
    exit 0
fi

DBUS_SESSION_BUS_ADDRESS=$BARE_BUS wl_start_program --minutes 5 --start
wl_wait_window 30 "clock=00:04 5?" start=off
e2e_log "weston offers no idle inhibiting"
warning="^talvenor-countdown: the desktop offers no way to keep the screen on .* it may blank during the countdown$"
deadline=$((SECONDS + 10))
until grep -Eq "$warning" "$E2E_DIR/program.log"; do
    [ $SECONDS -lt $deadline ] || e2e_fail "no warning that the screen may blank: $(cat "$E2E_DIR/program.log")"
    sleep 0.2
done
# Once, however long the run goes on. (A second run, by RESET and START, is
# not clicked here: clicks through weston's X11 backend were lost now and
# then on this machine; the round trips run on mutter for that reason.)
sleep 3
[ "$(grep -c "may blank" "$E2E_DIR/program.log")" -eq 1 ] ||
    e2e_fail "warned more than once: $(cat "$E2E_DIR/program.log")"
e2e_log "warned once: $(cat "$E2E_DIR/program.log")"
