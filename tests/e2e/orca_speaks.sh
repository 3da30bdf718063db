#!/usr/bin/env bash
# The announcements as a blind teacher hears them: Debian's Orca screen reader,
# speaking through speech-dispatcher and espeak-ng into a private sound
# server, on a desktop of its own (a virtual screen, a window manager, a
# session bus that starts the accessibility bus). The teacher sets 16 minutes
# by keyboard, Tabs to START, and presses Space for START, PAUSE and RESUME;
# the run goes on to 15 minutes, 5 minutes and zero, the program's wall clock
# moved forward to a few seconds before each. Orca must speak each of the six
# announcements once, with the focus on a button, and never the seconds.
#
#   orca_speaks.sh          the desktop in English
#   orca_speaks.sh zh_TW    in Traditional Chinese (the locale compiled for the
#                           tests, in TEST_LOCALES), spoken by espeak-ng's
#                           Mandarin voice
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
language=${1:-en}

e2e_need orca speech-dispatcher openbox xprop python3
[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] ||
    { echo "e2e: speech-dispatcher-espeak-ng not installed, skipping"; exit 77; }
HEARD=$(dirname "${BASH_SOURCE[0]}")/orca_heard.py

# What Orca says, in the desktop's language: Orca's own words (from its
# translations and the accessibility bus's role names) and the program's.
# Each is the start of a line Orca speaks; the announcements' patterns are
# for orca_heard.py, \1 the time left heard at the pause.
declare -A said
case $language in
    en)
        locale=C.UTF-8
        said=([on]="Screen reader on" [off]="Screen reader off" [minutes]="Minutes scroll bar"
              [start]="START push button" [started]="notification Countdown started, 16 minutes left."
              [paused]="notification Countdown paused, " [resumed]="notification Countdown resumed, "
              [15]="notification 15 minutes left." [5]="notification 5 minutes left."
              [end]="notification Time is up.")
        heard=('notification Countdown started, 16 minutes left\.'
               'notification Countdown paused, ([0-9a-z ]+ left)\.'
               'notification Countdown resumed, \1\.'
               'notification 15 minutes left\.'
               'notification 5 minutes left\.'
               'notification Time is up\.')
        ;;
    zh_TW)
        locale=zh_TW.UTF-8
        [ -n "${TEST_LOCALES:-}" ] || e2e_fail "TEST_LOCALES names no compiled locales"
        export LOCPATH=$TEST_LOCALES
        espeak-ng --voices=cmn | grep -q ' cmn ' ||
            { echo "e2e: espeak-ng has no Mandarin voice, skipping"; exit 77; }
        said=([on]="螢幕閱讀器開啟" [off]="螢幕閱讀器關閉" [minutes]="分鐘數"
              [start]="START" [started]="通知 開始倒數，剩下 16 分鐘"
              [paused]="通知 暫停倒數，" [resumed]="通知 繼續倒數，"
              [15]="通知 剩下 15 分鐘" [5]="通知 剩下 5 分鐘" [end]="通知 時間到")
        heard=('通知 開始倒數，剩下 16 分鐘\.?'
               '通知 暫停倒數，(剩下[0-9 分鐘秒]+)\.?'
               '通知 繼續倒數，\1\.?'
               '通知 剩下 15 分鐘\.?'
               '通知 剩下 5 分鐘\.?'
               '通知 時間到\.?')
        ;;
    *) e2e_fail "no such language: $language" ;;
esac

# Nothing of the desktop this runs from (beyond what the harness pins): the
# reader's folders in the test's home, settings in memory, English messages
# for the servers (whose words the harness reads), no accessibility or speech
# bus of the desktop's.
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/orca" "$XDG_CACHE_HOME"
export GSETTINGS_BACKEND=memory LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE AT_SPI_BUS_ADDRESS NO_AT_BRIDGE GTK_MODULES SPEECHD_ADDRESS XDG_SESSION_DESKTOP

ORCA_LOG=$E2E_DIR/orca.log

e2e_faketime_env "+0"
e2e_start_sound_server
e2e_start_display

e2e_start_openbox

# The reader, its speech and the program in the language asked for.
export LANG=$locale LC_ALL=$locale

# speech-dispatcher with a configuration of its own: espeak-ng into the
# private sound server. Started here rather than by Orca, so that it is one
# of the processes this test ends.
cp -r /etc/speech-dispatcher "$XDG_CONFIG_HOME/"
cat >>"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'EOF'
AudioOutputMethod "pulse"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
EOF
# Orca asks for the desktop's language; where it does not, the default is it.
echo "DefaultLanguage \"${locale%%[_.]*}\"" >>"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
# The espeak-ng module's own log names the voice it was asked for.
echo "Debug 1" >>"$XDG_CONFIG_HOME/speech-dispatcher/modules/espeak-ng.conf"
mkdir -p "$E2E_DIR/speechd"
speech-dispatcher --run-single --timeout 0 --log-dir "$E2E_DIR/speechd" \
    --config-dir "$XDG_CONFIG_HOME/speech-dispatcher" >"$E2E_DIR/speechd.out" 2>&1 &
E2E_PIDS+=($!)
deadline=$((SECONDS + 30))
until [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "speech-dispatcher did not start"
    sleep 0.1
done

# Orca writes every line it speaks to its debug log. Its customization file,
# which it loads at start-up, has it write that log a line at a time, so that
# the test can wait for what was spoken instead of sleeping.
cat >"$XDG_DATA_HOME/orca/orca-customizations.py" <<'EOF'
from orca import debug
if debug.debugFile:
    debug.debugFile.reconfigure(line_buffering=True)
EOF
# Orca refuses to start beside another Orca of the same user, and would end
# every other one if asked to replace it: in a process namespace of its own
# it sees none, and is seen by none. If the test ends early, Orca ends with
# it (its log is written a line at a time, so nothing of it is lost).
isolate=()
unshare --pid --fork --mount-proc true 2>/dev/null &&
    isolate=(unshare --pid --fork --mount-proc --kill-child)
"${isolate[@]}" orca --debug-file="$ORCA_LOG" >"$E2E_DIR/orca.out" 2>&1 &
ORCA_LAUNCHER=$!
E2E_PIDS+=($ORCA_LAUNCHER)

# orca_wait_said TIMEOUT_S TEXT: waits until Orca has spoken a line that
# starts with TEXT.
orca_wait_said() {
    local timeout=$1 text=$2
    local deadline=$((SECONDS + timeout))
    until grep -qF "SPEECH OUTPUT: '$text" "$ORCA_LOG" 2>/dev/null; do
        e2e_alive "$ORCA_LAUNCHER" || { cat "$E2E_DIR/orca.out"; e2e_fail "Orca ended"; }
        [ $SECONDS -lt $deadline ] || { orca_report; e2e_fail "Orca did not say '$text'"; }
        sleep 0.1
    done
}
orca_report() {
    echo "Orca spoke:"
    grep -F "SPEECH OUTPUT:" "$ORCA_LOG" | sed 's/^/  /'
}

# jump_to SECONDS: moves the program's wall clock on so that the run,
# which then counts down one second per poll until it has caught up, stands
# at about that many seconds left; from there it counts in real time.
offset=0
jump_to() {
    e2e_read || e2e_fail "could not read the window"
    local shown
    shown=$(e2e_seconds_shown)
    [ -n "$shown" ] || e2e_fail "could not read the clock: $READING"
    offset=$((offset + shown - $1))
    e2e_set_faketime "+$offset"
    e2e_log "at ${shown}s left, the wall clock moved to +${offset}s"
}

orca_wait_said 90 "${said[on]}"
e2e_log "Orca is on"
e2e_start_program "${FAKETIME_ENV[@]}" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
orca_wait_said 60 "${said[minutes]}"

# Keys go where the focus is, as a person's do, and Orca hears them too.
xdotool key --delay 60 Home Right Right Right Right Right Right Right Right Right Right Right Right \
    Right Right Right || e2e_fail "could not press keys"
e2e_wait_for 20 "clock=00:16 00" start=on
xdotool key Tab
orca_wait_said 30 "${said[start]}"
xdotool key space
orca_wait_said 30 "${said[started]}"
xdotool key space
orca_wait_said 30 "${said[paused]}"
xdotool key space
orca_wait_said 30 "${said[resumed]}"

jump_to 906
orca_wait_said 60 "${said[15]}"
jump_to 306
orca_wait_said 60 "${said[5]}"
jump_to 6
orca_wait_said 60 "${said[end]}"
e2e_wait_for 20 "clock=00:00 00" pause=off
# Anything said after zero would come within the end sounds' few seconds.
sleep 3
# Orca's speech became sound: espeak-ng plays into the private server.
LC_ALL=C.UTF-8 pactl list sink-inputs 2>/dev/null | grep -q 'application.name = "speech-dispatcher-espeak-ng"' ||
    e2e_fail "no speech reached the sound server"

# Orca first: it acts on its end signal once an event wakes it, a key here,
# and writes the rest of its log (Control alone does nothing in the
# program); the program goes after it.
orca=$ORCA_LAUNCHER
[ ${#isolate[@]} -eq 0 ] || orca=$(pgrep -P "$ORCA_LAUNCHER")
kill -TERM "$orca"
xdotool key Control_R
e2e_wait_exit "$ORCA_LAUNCHER" 30 >/dev/null
[ $? -ne 124 ] || e2e_fail "Orca did not end"
grep -qF "SPEECH OUTPUT: '${said[off]}" "$ORCA_LOG" || e2e_fail "Orca's log is cut short"

orca_report
python3 "$HEARD" "$ORCA_LOG" "${heard[@]}" || e2e_fail "Orca did not speak as it should"

# The voice: the language speech-dispatcher set in espeak-ng, and that
# espeak-ng speaks that language with its Mandarin voice (the same sound for
# an announcement), not its English or Cantonese one.
if [ "$language" = zh_TW ]; then
    set_to=$(sed -n 's/.*Successfully set voice to "\([^"]*\)".*/\1/p' "$E2E_DIR/speechd/espeak-ng.log" | sort -u)
    [ "$set_to" = zh-tw ] || e2e_fail "espeak-ng was set to the voices '$set_to', not zh-tw"
    spoken() { espeak-ng -v "$1" --stdout "${said[5]}" | md5sum; }
    [ "$(spoken zh-tw)" = "$(spoken cmn)" ] && [ "$(spoken zh-tw)" != "$(spoken en)" ] &&
        [ "$(spoken zh-tw)" != "$(spoken yue)" ] || e2e_fail "espeak-ng's zh-tw is not its Mandarin voice"
    e2e_log "spoken by espeak-ng's voice for zh-tw, its Mandarin one (cmn)"
fi
e2e_log "Orca spoke each announcement once, and nothing per second"
