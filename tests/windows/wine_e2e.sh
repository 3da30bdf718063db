#!/usr/bin/env bash
# The Windows program as a teacher gets it: the zip unpacked into a fresh
# folder and the program started from there, under Wine on a virtual screen,
# in a Wine prefix of its own that has nothing of Qt or MinGW. Its window, its
# icon, START, PAUSE/RESUME, RESET, the maker's page on a double-click on the
# logo, and the end signal of a 1-minute run: five MessageBeep calls, which
# Wine rings as X bells. Then --help and a command-line error in Traditional
# Chinese and in English.
#
# Environment (CTest sets it): ZIP, WEB_HOST, and from a Linux build of the
# program the window reader CLOCK_READER and the bell counter BELL_WATCH.
source "$(dirname "$0")/../e2e/harness.sh"
source "$(dirname "$0")/wine_prefix.sh"
e2e_need wine wineboot wineserver unzip xprop python3
[ -f "$ZIP" ] || e2e_fail "no zip at $ZIP"
for tool in "$CLOCK_READER" "$BELL_WATCH"; do
    [ -x "$tool" ] || e2e_fail "the Linux build's tool $tool is missing"
done

unzip -q "$ZIP" -d "$E2E_DIR/unpacked" || e2e_fail "could not unzip $ZIP"
PROGRAM=$(echo "$E2E_DIR"/unpacked/*/talvenor-countdown.exe)
[ -f "$PROGRAM" ] || e2e_fail "no talvenor-countdown.exe in the zip's folder"

e2e_start_display
# Wine hands web addresses to xdg-open: a stand-in first on PATH records them.
mkdir "$E2E_DIR/bin"
cat >"$E2E_DIR/bin/xdg-open" <<SH
#!/bin/bash
echo "\$*" >>"$E2E_DIR/opened"
SH
chmod +x "$E2E_DIR/bin/xdg-open"
export PATH=$E2E_DIR/bin:$PATH BROWSER=

WINE_DLL_DIRS="" wine_prefix_make "$E2E_DIR/prefix" || e2e_fail "the Wine prefix could not be made"
trap 'wine_prefix_stop; e2e_cleanup' EXIT
e2e_log "Wine prefix ready"
e2e_watch_bells
e2e_start_program_under wine

title=$(xdotool getwindowname "$WID")
[ "$title" = "Talvenor　倒數計時器" ] || e2e_fail "window title '$title'"
geometry=$(xwininfo -id "$WID" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$geometry" = 773x503 ] || e2e_fail "client area $geometry, not 773x503"
icon=$(python3 "$(dirname "$0")/check_window_icon.py" "$WID" \
    "$(dirname "$0")/../../resources/icons/hicolor") || e2e_fail "$icon"
e2e_log "window '$title', $geometry; $icon"

e2e_wait_for 60 "clock=00:30 00" digits=blue background=white start=on pause=off reset=off
e2e_click START
e2e_wait_for 15 "clock=00:29 5?" start=off pause=on reset=on scrollbar=hidden
e2e_log "counting: $READING"

e2e_click PAUSE
sleep 0.5
e2e_read
paused_at=$(e2e_seconds_shown)
sleep 2.5
e2e_read
[ "$(e2e_seconds_shown)" = "$paused_at" ] || e2e_fail "paused at ${paused_at}s left, then showed $READING"
e2e_log "paused: $READING"
e2e_click PAUSE
e2e_wait_until_at_most 10 $((paused_at - 1))
e2e_log "resumed: $READING"

e2e_click RESET
e2e_wait_for 10 "clock=00:30 00" start=on pause=off reset=off scrollbar=shown
e2e_log "reset: $READING"

e2e_double_click 34 465
deadline=$((SECONDS + 30))
until [ -s "$E2E_DIR/opened" ] || [ $SECONDS -ge $deadline ]; do sleep 0.2; done
# Room for a stray second call.
sleep 2
opened=$(cat "$E2E_DIR/opened" 2>/dev/null)
e2e_log "xdg-open was asked for: $(tr '\n' ' ' <<<"$opened")"
[ "$opened" = "http://$WEB_HOST/" ] || e2e_fail "opened '$opened', want http://$WEB_HOST/ once"

before=$(e2e_bells)
# RESET left the focus on START; the scroll bar is one step back in the tab order.
e2e_key shift+Tab
e2e_key Home
e2e_wait_for 10 "clock=00:01 00" start=on
e2e_click START
e2e_wait_for 10 "clock=00:00 5?" start=off pause=on
e2e_wait_for 90 "clock=00:00 00" digits=yellow background=red start=off pause=off reset=on
deadline=$((SECONDS + 30))
until [ $(($(e2e_bells) - before)) -ge 5 ] || [ $SECONDS -ge $deadline ]; do sleep 0.2; done
# Room for a stray sixth.
sleep 2
bells=$(($(e2e_bells) - before))
e2e_log "the run ended: $READING; $bells bells"
[ "$bells" -eq 5 ] || e2e_fail "$bells bells at the end of the run, not 5"

# The command line in the user's language: Wine takes the Windows UI language
# and code page from LANG (the locale compiled for the test, as the
# translation tests do). The texts come out as UTF-8 through the pipe.
bash "$(dirname "$0")/../translations/make_locales.sh" "$E2E_DIR/locales" zh_TW.UTF-8 en_US.UTF-8 ||
    e2e_fail "the test's locales could not be made"
help_in() {
    LOCPATH=$E2E_DIR/locales LANG=$1 LC_ALL= LANGUAGE= timeout 60 wine "$PROGRAM" "${@:2}" 2>&1
}
for row in "zh_TW.UTF-8|--help|0|用法：|課堂用的倒數計時器：設定分鐘數，按下 START。|顯示指令列選項的說明。" \
    "zh_TW.UTF-8|--minutes 500|2|talvenor-countdown: --minutes 要接 1 到 180 之間的整數分鐘數，不能是「500」" \
    "en_US.UTF-8|--help|0|Usage: |A classroom countdown timer: set the minutes, press START.|Displays help on commandline options." \
    "en_US.UTF-8|--minutes 500|2|talvenor-countdown: --minutes takes a whole number of minutes from 1 to 180, not \"500\""; do
    IFS='|' read -r lang options want_status lines <<<"$row"
    IFS='|' read -r -a wanted <<<"$lines"
    # shellcheck disable=SC2086 # the options are words
    out=$(help_in "$lang" $options) && status=0 || status=$?
    [ "$status" = "$want_status" ] || e2e_fail "LANG=$lang $options: status $status, not $want_status: $out"
    for line in "${wanted[@]}"; do
        grep -qF -- "$line" <<<"$out" || e2e_fail "LANG=$lang $options: no '$line' in: $out"
    done
    e2e_log "LANG=$lang $options: $(head -n 1 <<<"$out")"
done
