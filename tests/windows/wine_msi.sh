#!/usr/bin/env bash
# The MSI as a school's IT deploys it, run by Wine's msiexec in a Wine prefix
# of its own, against the test's broker and an exam office on Linux:
#   - properties that make no exam link (no broker, an unknown role) are
#     refused and install nothing;
#   - the lower version installed silently as room12 of the exam, started at
#     log-on, the password file where the package expects it;
#   - the MSI upgrades it in place without the properties, keeping the room's,
#     and refuses the downgrade;
#   - the room's Start-menu shortcut opens the installed program following
#     the office's START at the office's second; the 10-minute shortcut counts;
#   - removal leaves nothing of the package in the folders and the machine's
#     registry, also after an installation with msiexec's interface shown.
#
# Environment (CTest sets it): MSI, LOWER_MSI, VERSION, LOWER_VERSION, and from
# a Linux build of the program HOST_PROGRAM (the office) and the window
# reader CLOCK_READER.
EXAM_CLOCKS_AS_THEY_ARE=1
source "$(dirname "$0")/../exam/exam_harness.sh"
source "$(dirname "$0")/wine_prefix.sh"
e2e_need wine wineboot wineserver winepath python3
for package in "$MSI" "$LOWER_MSI"; do
    [ -f "$package" ] || e2e_fail "no MSI at $package"
done
trap 'wine_prefix_stop; broker_show_log_on_failure; broker_cleanup; e2e_cleanup' EXIT
# Wine's menu builder would copy the Start menu's shortcuts into the Linux
# desktop's menus.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe="
tests_dir=$(dirname "$0")

PROGRAM=$HOST_PROGRAM
exam_window lead lead office "$EXAM_NO_SOUND_SERVER" -- --minutes 20
exam_wait_title 20 lead "exam office, link up"

e2e_start_display
WINE_DLL_DIRS="" wine_prefix_make "$E2E_DIR/prefix" || e2e_fail "the Wine prefix could not be made"
e2e_log "Wine prefix ready"
drive_c=$WINEPREFIX/drive_c
installed=$drive_c/Program\ Files/Talvenor\ Countdown

# msiexec ARGS...: Wine's msiexec, bounded in time, its log in the test's folder.
msiexec() {
    timeout 180 wine msiexec "$@" /l*v "$(winepath -w "$E2E_DIR/msiexec-$((++msiexec_runs)).log")"
}
msiexec_runs=0

# What an installation may write to: the programs, the machine's data, the
# Start menus.
footprint() {
    (cd "$drive_c" && find "Program Files" ProgramData users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu | sort)
}
footprint >"$E2E_DIR/before.txt"

# registry KEY: the key's values as "name=data" lines, from the 64-bit view.
registry() {
    wine reg query "$1" /reg:64 2>/dev/null | tr -d '\r' |
        awk 'NF >= 3 && $2 ~ /^REG_/ { name = $1; $1 = ""; $2 = ""; sub(/^ +/, ""); print name "=" $0 }'
}
# The package's entries in Apps & Features, each key's block of values as
# the registry exports it (blocks part at empty lines).
uninstall_entries() {
    rm -f "$E2E_DIR/uninstall.reg"
    wine reg export 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall' \
        "$(winepath -w "$E2E_DIR/uninstall.reg")" /reg:64 /y >/dev/null 2>&1
    iconv -f UTF-16 -t UTF-8 "$E2E_DIR/uninstall.reg" | tr -d '\r' |
        awk -v RS= '/\n"DisplayName"="Talvenor Countdown"\n/ { print; print "" }'
}
# The installed versions of the package: one line each.
installed_versions() {
    uninstall_entries | sed -n 's/^"DisplayVersion"="\(.*\)"$/\1/p'
}

ca_file=$(winepath -w "$BROKER_CA_FILE")
for row in "no broker|EXAM=$EXAM ACCOUNT=room12" \
    "no account|EXAM=$EXAM BROKER=$BROKER_URL" \
    "a role that is neither|EXAM=$EXAM EXAMROLE=teacher BROKER=$BROKER_URL ACCOUNT=room12"; do
    IFS='|' read -r what properties <<<"$row"
    # shellcheck disable=SC2086 # the properties are words
    msiexec /i "$(winepath -w "$LOWER_MSI")" /qn $properties && e2e_fail "$what: installed"
    [ ! -e "$installed" ] || e2e_fail "$what: refused, but $installed is there"
    e2e_log "$what: refused, nothing installed"
done

# The password file where the package expects it by default, readable by the
# room's users (Wine keeps no access lists: docs/EXAMS.md says how to set them).
mkdir -p "$drive_c/ProgramData/talvenor-countdown"
cp "$(broker_password_file room12)" "$drive_c/ProgramData/talvenor-countdown/password.txt"
msiexec /i "$(winepath -w "$LOWER_MSI")" /qn EXAM="$EXAM" BROKER="$BROKER_URL" ACCOUNT=room12 CAFILE="$ca_file" AUTOSTART=1 ||
    e2e_fail "msiexec could not install $LOWER_MSI"
[ "$(installed_versions)" = "$LOWER_VERSION" ] || e2e_fail "installed versions: $(installed_versions)"
[ -f "$installed/talvenor-countdown.exe" ] || e2e_fail "no talvenor-countdown.exe in $installed"
e2e_log "$LOWER_VERSION installed as room12"

msiexec /i "$(winepath -w "$MSI")" /qn || e2e_fail "msiexec could not upgrade to $MSI"
[ "$(installed_versions)" = "$VERSION" ] || e2e_fail "after the upgrade, installed versions: $(installed_versions)"
settings=$(registry 'HKLM\SOFTWARE\Talvenor Countdown\Exams' | sort | tr '\n' ' ')
want="broker=$BROKER_URL ca-file=$ca_file exam=$EXAM password-file=C:\\ProgramData\\talvenor-countdown\\password.txt role=follow user=room12 "
[ "$settings" = "$want" ] || e2e_fail "the room's settings after the upgrade: '$settings', want '$want'"
e2e_log "upgraded in place to $VERSION, the room's settings kept: $settings"
entry=$(uninstall_entries)
# Wine writes neither the icon nor the size, which Windows takes from the
# package's icon and its files (check_msi.py checks the icon is there).
for line in '"Publisher"="The Talvenor Countdown developers"' '"HelpLink"="http://' \
    '"InstallLocation"="C:\\Program Files\\Talvenor Countdown\\"' '"NoModify"=dword:00000001'; do
    grep -qF "$line" <<<"$entry" || e2e_fail "Apps & Features has no $line: $entry"
done

msiexec /i "$(winepath -w "$LOWER_MSI")" /qn && e2e_fail "$LOWER_VERSION was installed over $VERSION"
[ "$(installed_versions)" = "$VERSION" ] || e2e_fail "after the refused downgrade, installed versions: $(installed_versions)"
e2e_log "the downgrade to $LOWER_VERSION refused"

# Windows puts a per-machine package's shortcuts in the Start menu of all
# users, Wine's msiexec in the installing user's.
for menu in "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" \
    "$drive_c"/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs; do
    [ -d "$menu/Talvenor Countdown" ] && break
done
program='C:\Program Files\Talvenor Countdown\talvenor-countdown.exe'
# shortcut PATH: its target and arguments on one line.
shortcut() {
    [ -f "$menu/$1.lnk" ] || e2e_fail "no shortcut '$1' in the Start menu: $(cd "$menu" && find . -name '*.lnk')"
    python3 "$tests_dir/lnk_info.py" "$menu/$1.lnk" | paste -sd ' '
}
# The exam's shortcuts name the exam and the role; the link's settings are
# the machine's (the registry), where the program reads them.
room12="--follow \"$EXAM\""
for row in "Talvenor Countdown/Talvenor Countdown|" "Talvenor Countdown/Count down 10 minutes|--minutes 10 --start" \
    "Talvenor Countdown/Count down 45 minutes|--minutes 45 --start" \
    "Talvenor Countdown/Count down 90 minutes|--minutes 90 --start" \
    "Talvenor Countdown/Talvenor Countdown exam|$room12" "StartUp/Talvenor Countdown exam|$room12 --fullscreen"; do
    IFS='|' read -r name arguments <<<"$row"
    [ "$(shortcut "$name")" = "$program $arguments" ] || e2e_fail "shortcut '$name': $(shortcut "$name")"
done
e2e_log "the Start menu: $(cd "$menu" && find . -name '*.lnk' | sort | paste -sd ',')"

# The programs running in this test's prefix (other tests may run theirs).
programs_here() {
    local pid
    for pid in $(pgrep -f 'talvenor-countdown\.exe'); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
    done | sort
}

# open_shortcut NAME SHORTCUT: the shortcut opened as a double-click opens it,
# on a screen of its own. Wine's start returns at once: the program is the
# Wine process of talvenor-countdown.exe that was not there before.
open_shortcut() {
    e2e_start_display
    local before
    before=$(programs_here)
    wine start /unix "$menu/Talvenor Countdown/$2.lnk" >>"$E2E_DIR/$1.log" 2>&1 || e2e_fail "Wine's start could not open '$2'"
    PROGRAM_PID=""
    local deadline=$((SECONDS + 60))
    until [ -n "$PROGRAM_PID" ]; do
        PROGRAM_PID=$(comm -13 <(echo "$before") <(programs_here) | head -n 1)
        [ -n "$PROGRAM_PID" ] || [ $SECONDS -lt $deadline ] || e2e_fail "'$2' started no program"
        sleep 0.2
    done
    e2e_wait_window
    EXAM_DISPLAY[$1]=$DISPLAY
    EXAM_WID[$1]=$WID
    EXAM_PID[$1]=$PROGRAM_PID
}
open_shortcut room12 "Talvenor Countdown exam"
exam_wait_title 60 room12 "room room12, waiting for the exam office, link up"
exam_use lead
e2e_click START
e2e_wait_for 10 "clock=00:19 5?"
exam_use room12
e2e_wait_for 10 "clock=00:19 5?" start=off pause=off reset=off scrollbar=hidden
sleep 2
exam_same_second room12
e2e_log "room12 from its shortcut follows the office: $(exam_title room12)"

open_shortcut preset "Count down 10 minutes"
e2e_wait_for 20 "clock=00:09 5?" start=off pause=on reset=on
e2e_log "the 10-minute shortcut counts: $READING"

# The programs closed, as before a removal.
wineserver -k
wineserver -w
msiexec /x "$(winepath -w "$MSI")" /qn || e2e_fail "msiexec could not remove the package"
[ -z "$(installed_versions)" ] || e2e_fail "still installed after the removal: $(installed_versions)"
[ ! -e "$menu/Talvenor Countdown" ] || e2e_fail "the Start menu's folder is left"

# With msiexec's interface shown, its own sequence checks the launch
# conditions first: the role's default must be there already.
msiexec /i "$(winepath -w "$MSI")" /qr EXAM="$EXAM" BROKER="$BROKER_URL" ACCOUNT=room12 ||
    e2e_fail "msiexec /qr refused EXAM without EXAMROLE"
[ "$(shortcut "Talvenor Countdown/Talvenor Countdown exam")" = "$program --follow \"$EXAM\"" ] ||
    e2e_fail "installed with the interface, the exam's shortcut opens: $(shortcut "Talvenor Countdown/Talvenor Countdown exam")"
msiexec /x "$(winepath -w "$MSI")" /qn || e2e_fail "msiexec could not remove the package again"
e2e_log "installed and removed again with msiexec's interface"
# The password file was the test's, not the package's.
rm -r "$drive_c/ProgramData/talvenor-countdown"
footprint >"$E2E_DIR/after.txt"
# What is there now and was not before (Wine's msiexec also removes the
# emptied Startup folder, which was there before).
left=$(comm -13 "$E2E_DIR/before.txt" "$E2E_DIR/after.txt")
[ -z "$left" ] || e2e_fail "left after the removal: $left"
wineserver -w
machine=$(grep -i talvenor "$WINEPREFIX/system.reg") && e2e_fail "left in the machine's registry: $machine"
e2e_log "removed: nothing left in the folders or the machine's registry"
EXAM_PASSED=1
