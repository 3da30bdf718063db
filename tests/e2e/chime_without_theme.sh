#!/usr/bin/env bash
# The sounds are heard on a desktop without a sound theme: no theme folder is
# reachable (XDG_DATA_DIRS names an empty folder, a fresh home), and every
# sound of a 16-minute run, at 15 and at 5 minutes left and the five at the
# end, reaches the sound server as the program's own chime, none as the
# bell; installed into a prefix of its own, the program finds the chime
# installed with it. With the theme in reach, the theme's bell is played
# instead.
# libfaketime speeds the run up between the sounds, as in full_run.sh.
source "$(dirname "$0")/harness.sh"

theme_bell=/usr/share/sounds/freedesktop/stereo/bell.oga
[ -f "$theme_bell" ] || e2e_fail "the freedesktop sound theme is not installed ($theme_bell)"

e2e_start_display
e2e_start_sound_server
e2e_watch_bells

# A fresh home each time: the sound library keeps what it looked up in the
# theme in the home's cache folder.
start_with_home() {
    local home=$E2E_DIR/home-$1
    mkdir -p "$home"
    e2e_faketime_env "+0 x1"
    e2e_start_program "${FAKETIME_ENV[@]}" FAKETIME_XRESET=1 HOME="$home" \
        XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" "${@:2}"
    e2e_wait_for 30 "clock=00:30 00" start=on
}

# Slow around the sounds, at the real pace for the end signal, fast between.
rate_for() {
    local s=$1
    if ((s <= 8)); then
        WANT=1
    elif (((s >= 290 && s <= 360) || (s >= 890 && s <= 960))); then
        WANT=10
    else
        WANT=60
    fi
}

# run_to_end SECONDS_TIMEOUT: from START to 00:00 00.
run_to_end() {
    e2e_click START
    e2e_wait_for 10 start=off pause=on
    e2e_count_down_at_rates "$1" rate_for
    e2e_set_faketime "+0 x1"
    e2e_wait_for 30 "clock=00:00 00" start=off pause=off reset=on
}

# expect_files WHAT FILE N: the last N sounds were played from FILE, and
# none rang the bell.
expect_files() {
    local what=$1 file=$2 count=$3
    local total=$((SEEN + count)) sounds
    sounds=$(sound_server_wait_count "$total" 30) || e2e_fail "$what: $((sounds - SEEN)) of $count sounds arrived"
    sleep 1
    sounds=$(sound_server_count)
    [ "$sounds" -eq "$total" ] || e2e_fail "$what: $((sounds - SEEN)) sounds, not $count"
    local files
    files=$(sound_server_files | tail -n +$((SEEN + 1)))
    [ "$(grep -c . <<<"$files")" -eq "$count" ] || e2e_fail "$what: streams without a file: $files"
    ! grep -qv "^$file\$" <<<"$files" || e2e_fail "$what: not all from $file: $files"
    [ "$(e2e_bells)" -eq 0 ] || e2e_fail "$what: $(e2e_bells) sounds fell back to the bell"
    e2e_log "$what: $count sounds from $file"
    SEEN=$total
}
SEEN=0

e2e_log "no sound theme in reach"
mkdir -p "$E2E_DIR/no-themes"
start_with_home bare XDG_DATA_DIRS="$E2E_DIR/no-themes"
e2e_key Home Right Right Right Right Right Right Right Right Right Right Right Right Right Right Right
e2e_wait_for 10 "clock=00:16 00"
run_to_end 300
chime=$(sound_server_files | head -n 1)
[[ $chime == */talvenor-countdown/chime.wav ]] || e2e_fail "the first sound came from '$chime', not the chime"
expect_files "without a theme" "$chime" 7
e2e_close_and_wait_exit

e2e_log "installed, no sound theme in reach"
prefix=$E2E_DIR/prefix
cmake --install "$BUILD_DIR" --prefix "$prefix" >"$E2E_DIR/install.log" 2>&1 ||
    e2e_fail "could not install: $(tail -n 5 "$E2E_DIR/install.log")"
built=$PROGRAM
PROGRAM=$prefix/bin/talvenor-countdown
start_with_home installed XDG_DATA_DIRS="$E2E_DIR/no-themes"
e2e_key Home
e2e_wait_for 10 "clock=00:01 00"
run_to_end 120
expect_files "installed" "$prefix/share/talvenor-countdown/chime.wav" 5
e2e_close_and_wait_exit
PROGRAM=$built

e2e_log "the freedesktop theme in reach"
start_with_home themed
e2e_key Home
e2e_wait_for 10 "clock=00:01 00"
run_to_end 120
expect_files "with the theme" "$theme_bell" 5
