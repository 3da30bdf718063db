#!/usr/bin/env bash
# The program asks the desktop to keep the screen on from START until RESET
# or the window's close, and never in the Set state: through the desktop's
# screen saver service, or through the desktop portal where only that is on
# the session bus. A fake of each, on the test's private bus, records the
# calls: one inhibition at START, nothing more at PAUSE, RESUME or the end,
# given back at RESET, taken again at the next START, and none left after a
# close mid-run. A desktop slow to answer must not leave an inhibition behind
# when RESET comes before the answer. On a Chinese desktop the reason it gives
# is in Chinese.
source "$(dirname "$0")/harness.sh"

e2e_need dbus-daemon xset
# The system's Python, which Debian's python3-dbus and python3-gi are for,
# even where another python3 comes first on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3) || e2e_need python3
"$python" -c 'import dbus, gi' 2>/dev/null || { echo "e2e: python3-dbus or python3-gi missing, skipping"; exit 77; }

e2e_start_display
FAKE_LOG=$E2E_DIR/desktop.log

# start_fake saver|portal [--reply-delay-ms N]: the fake service on the bus.
start_fake() {
    : >"$FAKE_LOG"
    "$python" "$FAKE_SCREEN_SAVER" "$1" "$FAKE_LOG" "${@:2}" >"$E2E_DIR/fake.out" 2>&1 &
    FAKE_PID=$!
    E2E_PIDS+=("$FAKE_PID")
    local deadline=$((SECONDS + 30))
    until grep -q ready "$E2E_DIR/fake.out"; do
        e2e_alive "$FAKE_PID" || { cat "$E2E_DIR/fake.out"; e2e_fail "the fake $1 did not start"; }
        [ $SECONDS -lt $deadline ] || e2e_fail "the fake $1 did not start"
        sleep 0.05
    done
}

stop_fake() {
    kill "$FAKE_PID" 2>/dev/null
    wait "$FAKE_PID" 2>/dev/null || true
}

# The calls so far as "inhibit=N release=N active=N".
calls() {
    local active
    active=$(tail -n 1 "$FAKE_LOG" | sed -n 's/.* active=//p')
    echo "inhibit=$(grep -c '^Inhibit ' "$FAKE_LOG") release=$(grep -c "^$RELEASE " "$FAKE_LOG") active=${active:-0}"
}

# expect_calls WHAT WANT: waits up to 10 s for the calls to read WANT, then
# one more second in which nothing else may arrive.
expect_calls() {
    local what=$1 want=$2
    local deadline=$((SECONDS + 10))
    until [ "$(calls)" = "$want" ]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "$what: the desktop saw $(calls), not $want; $(cat "$FAKE_LOG")"
        sleep 0.1
    done
    sleep 1
    [ "$(calls)" = "$want" ] || e2e_fail "$what: then $(calls); $(cat "$FAKE_LOG")"
    e2e_log "$what: $want"
}

close_mid_run() {
    e2e_close_and_wait_exit
    local deadline=$((SECONDS + 10))
    until [ "$(calls | sed 's/.*active=//')" = 0 ]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "an inhibition is left after the close: $(cat "$FAKE_LOG")"
        sleep 0.1
    done
    e2e_log "closed mid-run: $(tail -n 1 "$FAKE_LOG")"
}

# A whole life of the window: Set, a 1-minute run paused and resumed,
# RESET, a run to its end, RESET, a run closed midway.
whole_life() {
    e2e_faketime_env "+0 x1"
    e2e_start_program "${FAKETIME_ENV[@]}" FAKETIME_XRESET=1
    e2e_wait_for 30 "clock=00:30 00" start=on
    # One minute, so that a run ends soon; RESET comes back to it.
    e2e_key Home
    e2e_wait_for 10 "clock=00:01 00" start=on
    expect_calls "set" "inhibit=0 release=0 active=0"

    e2e_click START
    e2e_wait_for 10 "clock=00:00 5?" start=off pause=on
    expect_calls "start" "inhibit=1 release=0 active=1"
    grep -q "^Inhibit .*reason=A countdown is shown " "$FAKE_LOG" || e2e_fail "no reason given: $(cat "$FAKE_LOG")"
    e2e_click PAUSE
    sleep 0.5
    e2e_click PAUSE
    expect_calls "pause and resume" "inhibit=1 release=0 active=1"

    e2e_click RESET
    e2e_wait_for 10 "clock=00:01 00" start=on
    expect_calls "reset" "inhibit=1 release=1 active=0"
    grep -q "^$RELEASE .*known=yes" "$FAKE_LOG" || e2e_fail "gave back what it did not hold: $(cat "$FAKE_LOG")"

    e2e_click START
    e2e_wait_for 10 "clock=00:00 5?" start=off
    expect_calls "next start" "inhibit=2 release=1 active=1"
    e2e_set_faketime "+0 x10"
    e2e_wait_for 30 "clock=00:00 00" start=off pause=off reset=on
    e2e_set_faketime "+0 x1"
    expect_calls "ended" "inhibit=2 release=1 active=1"

    e2e_click RESET
    e2e_wait_for 10 "clock=00:01 00" start=on
    expect_calls "reset after the end" "inhibit=2 release=2 active=0"
    e2e_click START
    e2e_wait_for 10 "clock=00:00 5?" start=off
    expect_calls "third start" "inhibit=3 release=2 active=1"
    close_mid_run
}

e2e_log "the desktop's screen saver service"
RELEASE=UnInhibit
start_fake saver
whole_life
grep -q "^Inhibit application=Talvenor Countdown " "$FAKE_LOG" || e2e_fail "no application named: $(cat "$FAKE_LOG")"
stop_fake

e2e_log "a screen saver service slow to answer"
start_fake saver --reply-delay-ms 1500
e2e_start_program
e2e_wait_for 30 "clock=00:30 00" start=on
# RESET before the answer to START: given back once the answer is in.
e2e_click START
e2e_click RESET
expect_calls "start, reset" "inhibit=1 release=1 active=0"
grep -q "^UnInhibit .*known=yes" "$FAKE_LOG" || e2e_fail "gave back the wrong cookie: $(cat "$FAKE_LOG")"
# START, RESET, START before the answer: that one answer holds.
e2e_click START
e2e_click RESET
e2e_click START
expect_calls "start, reset, start" "inhibit=2 release=1 active=1"
close_mid_run
stop_fake

e2e_log "only the desktop portal"
RELEASE=Close
start_fake portal
whole_life
# Idle (8) and suspend (4).
grep -q "^Inhibit flags=12 " "$FAKE_LOG" || e2e_fail "not idle and suspend: $(cat "$FAKE_LOG")"
stop_fake

# A portal whose backend cannot inhibit (GNOME's session manager missing, as
# on weston) answers the call all the same and refuses only through the
# request's Response signal: the program goes on to the X screen saver, set
# here to come on after 2 s without input.
e2e_log "a portal that cannot inhibit"
start_fake portal --refuse
xset s off
e2e_start_program
e2e_wait_for 30 "clock=00:30 00" start=on
xset s 2
e2e_click START
e2e_wait_for 10 "clock=00:29 5?" start=off pause=on
deadline=$((SECONDS + 10))
until grep -q "^Refused " "$FAKE_LOG"; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the portal was not asked: $(cat "$FAKE_LOG")"
    sleep 0.1
done
"$SAVER_STATE" stays-off 5 >>"$E2E_DIR/saver.log" 2>&1 ||
    e2e_fail "after the portal's refusal the screen saver came on; $(tail -n 3 "$E2E_DIR/saver.log")"
e2e_log "the portal refused; the X screen saver stayed off for 5 s"
e2e_click RESET
e2e_wait_for 10 "clock=00:30 00" start=on
grep -q "^Close " "$FAKE_LOG" && e2e_fail "closed a request the portal had refused: $(cat "$FAKE_LOG")"
xset s off
close_mid_run
stop_fake

e2e_log "a Traditional Chinese desktop"
RELEASE=UnInhibit
start_fake saver
e2e_start_program LOCPATH="$TEST_LOCALES" LANG=zh_TW.UTF-8
e2e_wait_for 30 "clock=00:30 00" start=on
e2e_click START
expect_calls "start" "inhibit=1 release=0 active=1"
# The desktop shows the reason to the teacher, in the teacher's language.
grep -q "^Inhibit .*reason=正在顯示倒數計時 " "$FAKE_LOG" || e2e_fail "no reason in Chinese: $(cat "$FAKE_LOG")"
close_mid_run
stop_fake
