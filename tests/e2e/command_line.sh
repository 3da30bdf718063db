#!/usr/bin/env bash
# The program's command line, a table of good and bad ones run against the
# real program on a virtual screen. A bad one prints one line on stderr naming
# the option and what it accepts, ends with status 2 and maps no window; a
# good one opens the window as asked.
source "$(dirname "$0")/harness.sh"
e2e_need xev

e2e_start_display

# Every window mapped on the screen shows up here as a MapNotify.
xev -root -event substructure >"$E2E_DIR/maps" 2>&1 &
E2E_PIDS+=($!)
sleep 0.5

# run_to_end EXPECTED_STATUS ARGS...: runs the program to its end; its
# output is in $E2E_DIR/out and $E2E_DIR/err.
run_to_end() {
    local want=$1 status
    shift
    timeout 30 "$PROGRAM" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err"
    status=$?
    [ "$status" -eq "$want" ] ||
        e2e_fail "'$*' ended with status $status, not $want; stderr: $(cat "$E2E_DIR/err")"
}

# The screen's name as the program knows it, from the list a bad --screen prints.
run_to_end 2 --screen no-such-screen
screen_name=$(sed -n 's/.*screen name ("\([^"]*\)".*/\1/p' "$E2E_DIR/err")
[ -n "$screen_name" ] || e2e_fail "no screen name in: $(cat "$E2E_DIR/err")"
e2e_log "the screen is called '$screen_name'"

# The files an exam's options name: a password file as it should be, one that
# others may read, and a settings file that others may read with a password in it.
password=pw-never-printed
pw=$E2E_DIR/office.pw open_pw=$E2E_DIR/open.pw
(umask 077 && echo "$password" >"$pw")
echo "$password" >"$open_pw" && chmod 644 "$open_pw"
settings=$HOME/.config/talvenor-countdown/exams.conf
mkdir -p "$(dirname "$settings")"
printf 'broker=mqtts://exams.example\nuser=room12\npassword=%s\n' "$password" >"$settings"
chmod 644 "$settings"
room="--broker mqtts://exams.example --user room12"

# arguments | what the one line on stderr must hold (an extended regex)
bad_lines=(
    "--minutes 0|^talvenor-countdown: --minutes takes a whole number of minutes from 1 to 180, not \"0\"$"
    "--minutes 181|--minutes takes .* from 1 to 180, not \"181\"$"
    "--minutes abc|--minutes takes .* from 1 to 180, not \"abc\"$"
    "--minutes -5|--minutes takes .* from 1 to 180, not \"-5\"$"
    "--minutes|--minutes needs a value: a whole number of minutes from 1 to 180$"
    "--screen 1|--screen takes a screen number from 0 to 0 or a screen name \\(\"$screen_name\"\\), not \"1\"$"
    "--screen no-such-screen|--screen takes .*, not \"no-such-screen\"$"
    "--frobnicate|unknown option --frobnicate; the options are --minutes N, --start, --fullscreen, --screen N\\|NAME, --help, --version$"
    "--start 45|unexpected argument \"45\"; the options are"
    "--fullscreen --minutes 200 --start|--minutes takes .*, not \"200\"$"
    "--lead hall/b $room --password-file $pw|^talvenor-countdown: --lead takes an exam name of 1 to 64 characters .*, not \"hall/b\"$"
    "--follow a+b $room --password-file $pw|--follow takes an exam name .*, not \"a\+b\"$"
    "--follow|--follow needs a value: an exam name$"
    "--lead x --follow x $room --password-file $pw|--lead and --follow cannot be given together"
    "--broker mqtts://exams.example --minutes 5|--broker is for a timer that leads or follows an exam: give --lead EXAM or --follow EXAM with it$"
    "--follow x --broker mqtt://exams.example --user room12 --password-file $pw|plain mqtt:// goes only to this computer; to reach exams.example use --broker mqtts://exams.example$"
    "--follow x --broker ftp://exams.example --user room12 --password-file $pw|--broker takes mqtts://host\[:port\] .*, not \"ftp://exams.example\"$"
    "--follow x $room --password-file $open_pw|--password-file: \"$open_pw\" may be read by others \(mode 644\): make it readable by its owner only \(chmod 600 $open_pw\)$"
    "--follow x $room --password-file $E2E_DIR/nope.pw|--password-file cannot read \"$E2E_DIR/nope.pw\": there is no such file$"
    "--follow x $room --password-file $pw --ca-file $E2E_DIR/nope.pem|--ca-file cannot read \"$E2E_DIR/nope.pem\": there is no such file$"
    "--follow x|\"password\" in $settings: \"$settings\" may be read by others \(mode 644\)"
)
for row in "${bad_lines[@]}"; do
    args=${row%%|*}
    want=${row#*|}
    # shellcheck disable=SC2086
    run_to_end 2 $args
    [ "$(wc -l <"$E2E_DIR/err")" -eq 1 ] || e2e_fail "'$args': not one line on stderr: $(cat "$E2E_DIR/err")"
    grep -Eq -- "$want" "$E2E_DIR/err" || e2e_fail "'$args': stderr '$(cat "$E2E_DIR/err")' does not match '$want'"
    [ ! -s "$E2E_DIR/out" ] || e2e_fail "'$args' wrote to stdout: $(cat "$E2E_DIR/out")"
    ! grep -q "$password" "$E2E_DIR/err" || e2e_fail "'$args' printed the password"
    e2e_log "'$args' -> $(cat "$E2E_DIR/err")"
done

run_to_end 0 --version
[ "$(cat "$E2E_DIR/out")" = "talvenor-countdown 1.0.0" ] || e2e_fail "--version printed '$(cat "$E2E_DIR/out")'"
# On a console without a display, as well.
console=$(env -u DISPLAY QT_QPA_PLATFORM= timeout 30 "$PROGRAM" --version 2>&1) ||
    e2e_fail "--version without a display ended with status $?: $console"
[ "$console" = "talvenor-countdown 1.0.0" ] || e2e_fail "--version without a display printed '$console'"
run_to_end 0 --help
for want in "--minutes <N>" "--start" "--fullscreen" "--screen <N|NAME>" "--version" "--lead <EXAM>" \
    "--follow <EXAM>" "--broker <URL>" "--user <NAME>" "--password-file <FILE>" "--ca-file <FILE>" \
    "$settings"; do
    grep -qF -- "$want" "$E2E_DIR/out" || e2e_fail "--help does not list $want: $(cat "$E2E_DIR/out")"
done
[ ! -s "$E2E_DIR/err" ] || e2e_fail "--help wrote to stderr: $(cat "$E2E_DIR/err")"

# In Traditional Chinese where the user's locale says so (compiled for the
# tests into TEST_LOCALES): the program's texts and Qt's own headings.
chinese=(LOCPATH="$TEST_LOCALES" LANG=zh_TW.UTF-8)
env "${chinese[@]}" "$PROGRAM" --help >"$E2E_DIR/out" 2>"$E2E_DIR/err" ||
    e2e_fail "--help in Chinese ended with status $?"
for want in "用法：" "課堂用的倒數計時器：設定分鐘數，按下 START。" "選項：" \
    "--minutes <N>           倒數的分鐘數，1 到 180（預設 30）。" "--fullscreen            以全螢幕的投影畫面開啟。" \
    "--lead <EXAM>           主控名為 EXAM 的考試：" "--follow <EXAM>         依照試務中心的操作"; do
    grep -qF -- "$want" "$E2E_DIR/out" || e2e_fail "--help in Chinese lacks '$want': $(cat "$E2E_DIR/out")"
done
[ ! -s "$E2E_DIR/err" ] || e2e_fail "--help in Chinese wrote to stderr: $(cat "$E2E_DIR/err")"
# The console without a display answers in Chinese too.
console=$(env -u DISPLAY QT_QPA_PLATFORM= "${chinese[@]}" timeout 30 "$PROGRAM" --help 2>&1) ||
    e2e_fail "--help in Chinese without a display ended with status $?"
grep -qF "課堂用的倒數計時器" <<<"$console" || e2e_fail "--help in Chinese without a display: $console"
env "${chinese[@]}" timeout 30 "$PROGRAM" --minutes 0 >"$E2E_DIR/out" 2>"$E2E_DIR/err"
status=$?
[ "$status" -eq 2 ] || e2e_fail "--minutes 0 in Chinese ended with status $status"
want="talvenor-countdown: --minutes 要接 1 到 180 之間的整數分鐘數，不能是「0」"
[ "$(cat "$E2E_DIR/err")" = "$want" ] || e2e_fail "--minutes 0 in Chinese printed '$(cat "$E2E_DIR/err")'"
e2e_log "in Chinese: --help, and --minutes 0 -> $want"

sleep 0.5
if grep -q MapNotify "$E2E_DIR/maps"; then
    e2e_fail "a bad command line, --help or --version mapped a window: $(grep -A3 MapNotify "$E2E_DIR/maps" | head)"
fi
e2e_log "no window was mapped by the bad command lines, --help and --version"

# start_with ARGS...: the program with these arguments, up and showing its window.
start_with() {
    [ -z "${PROGRAM_PID:-}" ] || { kill "$PROGRAM_PID"; e2e_wait_exit "$PROGRAM_PID" 20; }
    e2e_start_program -- "$@"
}

centred="253 148 773 503"  # on the 1280 x 800 screen

# arguments | the window's box | what it shows, a while after it is up
good_lines=(
    "|$centred|clock=00:30 00 start=on scrollbar=shown"
    "--minutes 45|$centred|clock=00:45 00 start=on pause=off scrollbar=shown"
    "--minutes=180|$centred|clock=03:00 00 start=on"
    "--minutes 1 --start|$centred|clock=00:00 5? start=off pause=on reset=on scrollbar=hidden"
    "--start|$centred|clock=00:29 5? start=off pause=on scrollbar=hidden"
    "--screen 0 --minutes 10|$centred|clock=00:10 00 start=on"
    "--screen $screen_name --minutes 90 --start|$centred|clock=01:29 5? start=off"
    "--fullscreen|0 0 1280 800|"
    "--follow hall-b --broker mqtt://127.0.0.1:1 --user room12 --password-file $pw|$centred|"
)
for row in "${good_lines[@]}"; do
    IFS='|' read -r args box want <<<"$row"
    # shellcheck disable=SC2086
    start_with $args
    e2e_wait_box 20 "$box"
    READING=""
    # shellcheck disable=SC2086
    [ -z "$want" ] || e2e_wait_for 20 $want
    e2e_log "'$args' -> window at $box${READING:+, $READING}"
done
# The launcher's actions, as a desktop runs them from the .desktop file.
desktop_file=$(dirname "$0")/../../resources/talvenor-countdown.desktop
actions=0
hall_actions=0
while IFS= read -r exec_line; do
    args=${exec_line#Exec=talvenor-countdown}
    if [[ $args == *--hall* ]]; then
        # The hall view: full screen on the screen, the window hidden.
        # shellcheck disable=SC2086
        start_with $args
        e2e_wait_box 20 "0 0 1280 800"
        e2e_log "launcher action '$args' -> the hall view full screen"
        hall_actions=$((hall_actions + 1))
        continue
    fi
    minutes=$(sed -n 's/.*--minutes \([0-9]*\).*/\1/p' <<<"$args")
    [ -n "$minutes" ] || e2e_fail "a launcher action without minutes: $exec_line"
    # shellcheck disable=SC2086
    start_with $args
    e2e_wait_for 20 "clock=$(printf '%02d:%02d' $(((minutes - 1) / 60)) $(((minutes - 1) % 60))) 5?" start=off
    e2e_log "launcher action '$args' -> $READING"
    actions=$((actions + 1))
done < <(awk '/^\[/ { action = /^\[Desktop Action / } action && /^Exec=/' "$desktop_file")
[ "$actions" -eq 3 ] || e2e_fail "$actions launcher actions with minutes, want 3"
[ "$hall_actions" -eq 1 ] || e2e_fail "$hall_actions launcher actions for the hall view, want 1"

# A count started from the command line goes on; a setting alone does not start one.
start_with --minutes 45
sleep 2.5
e2e_wait_for 5 "clock=00:45 00" start=on

# The watcher that saw no window for the bad command lines does see these.
grep -q MapNotify "$E2E_DIR/maps" || e2e_fail "the map watcher saw no window at all"
