#!/usr/bin/env bash
# A room on Windows following an office on Linux: the zip's program, unpacked
# into a fresh folder and run under Wine, follows the exam through the test's
# broker over TLS on loopback with the libmosquitto and OpenSSL it ships. It
# waits for the office, locked; then shows the office's START, PAUSE and
# RESET at the office's second. Without --ca-file it trusts Windows' own
# store of roots: a broker certificate from the test's authority is refused
# until that authority is one of the store's roots, then accepted, and
# refused again while it is also among the distrusted certificates. A
# profile and a CA file under folders whose names are not ASCII work.
#
# Environment (CTest sets it): ZIP, and from a Linux build of the program
# HOST_PROGRAM (the office) and the window reader CLOCK_READER.
EXAM_CLOCKS_AS_THEY_ARE=1
source "$(dirname "$0")/../exam/exam_harness.sh"
source "$(dirname "$0")/wine_prefix.sh"
e2e_need wine wineboot wineserver unzip openssl
[ -f "$ZIP" ] || e2e_fail "no zip at $ZIP"
unzip -q "$ZIP" -d "$E2E_DIR/unpacked" || e2e_fail "could not unzip $ZIP"
WINDOWS_PROGRAM=$(echo "$E2E_DIR"/unpacked/*/talvenor-countdown.exe)
[ -f "$WINDOWS_PROGRAM" ] || e2e_fail "no talvenor-countdown.exe in the zip's folder"
trap 'wine_prefix_stop; broker_show_log_on_failure; broker_cleanup; e2e_cleanup' EXIT

PROGRAM=$HOST_PROGRAM
exam_window lead lead office "$EXAM_NO_SOUND_SERVER" -- --minutes 20
exam_wait_title 20 lead "exam office, link up"

# room_under_wine NAME follow ACCOUNT: exam_window with the Windows program
# under Wine.
room_under_wine() {
    local saved=$PROGRAM
    PROGRAM=$WINDOWS_PROGRAM
    EXAM_RUNNER=(wine)
    exam_window "$@"
    PROGRAM=$saved
    EXAM_RUNNER=()
}

e2e_start_display
# A pupil's account whose name is not ASCII (Zoë, a Chinese name): Wine names
# the profile's folder after the user, and takes names from a UTF-8 locale.
export USER="Zoë 測試" LOGNAME="Zoë 測試" LC_ALL=C.UTF-8
WINE_DLL_DIRS="" wine_prefix_make "$E2E_DIR/prefix" || e2e_fail "the Wine prefix could not be made"
e2e_log "Wine prefix ready"
EXAM_DISPLAY[room12]=$DISPLAY
room_under_wine room12 follow room12
exam_wait_title 60 room12 "room room12, waiting for the exam office, link up"
exam_use room12
e2e_wait_for 10 start=off pause=off reset=off
e2e_log "room12 under Wine waits, locked: $(exam_title room12)"

exam_use lead
e2e_click START
e2e_wait_for 10 "clock=00:19 5?"
exam_use room12
e2e_wait_for 10 "clock=00:19 5?" start=off pause=off reset=off scrollbar=hidden
exam_wait_title 5 room12 "exam $EXAM, room room12, link up"
sleep 2
exam_same_second room12

exam_pause room12
e2e_log "paused at $PAUSED s in both"

exam_use lead
e2e_click RESET
e2e_wait_for 10 "clock=00:20 00"
exam_use room12
e2e_wait_for 10 "clock=00:20 00" digits=blue start=off pause=off reset=off scrollbar=shown
e2e_log "RESET reached room12"

der=$E2E_DIR/ca.der
openssl x509 -in "$BROKER_CA_FILE" -outform DER -out "$der" || e2e_fail "the authority could not be converted"
thumbprint=$(openssl x509 -in "$BROKER_CA_FILE" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')


# certificate_entry STORE [-]: the registry entry of the test's authority in
# the current user's system store STORE (Root, Disallowed); with "-" its
# removal.
certificate_entry() {
    python3 - "$der" "$thumbprint" "$1" "${2:-}" >"$E2E_DIR/$1.reg" <<'PY' || e2e_fail "the $1 entry could not be written"
import struct, sys
der, thumbprint, store, remove = open(sys.argv[1], "rb").read(), sys.argv[2], sys.argv[3], sys.argv[4]
key = f"HKEY_CURRENT_USER\\Software\\Microsoft\\SystemCertificates\\{store}\\Certificates\\{thumbprint}"
if remove:
    print(f"REGEDIT4\n\n[-{key}]")
else:
    # A serialized certificate: property 32 (the certificate), X.509 encoding.
    blob = struct.pack("<III", 32, 1, len(der)) + der
    print(f"REGEDIT4\n\n[{key}]")
    print('"Blob"=hex:' + ",".join(f"{b:02x}" for b in blob))
PY
    # The running wineserver holds it for the next program.
    wine regedit /S "$(winepath -w "$E2E_DIR/$1.reg" 2>/dev/null)" >/dev/null 2>&1 || e2e_fail "regedit failed on $1"
}

# room14_trusting_windows TEXT [VAR=VALUE...]: room14 started again without
# --ca-file until its title holds TEXT, then ended.
room14_trusting_windows() {
    local text=$1
    shift
    EXAM_TRUST=system room_under_wine room14 follow room14 "$@"
    exam_wait_title 60 room14 "$text"
    e2e_log "room14: $(exam_title room14)"
    kill "${EXAM_PID[room14]}"
    wait "${EXAM_PID[room14]}" 2>/dev/null || true
}

# Windows' roots: Wine's store holds the system's authorities, not the test's.
room14_trusting_windows "an authority this computer does not trust"

# The test's authority made one of the current user's trusted roots, as a
# school's IT would through group policy: the room connects without --ca-file.
certificate_entry Root
room14_trusting_windows "exam $EXAM, room room14, link up"
# The profile's folder is named after the user, whose name is not ASCII
# here: the roots were written to it and read from it.
roots=$WINEPREFIX/drive_c/users/$USER/AppData/Local/talvenor-countdown/trusted-roots.pem
grep -q "$(sed -n 2p "$BROKER_CA_FILE")" "$roots" ||
    e2e_fail "the roots were not written to the profile's own folder: $(find "$WINEPREFIX/drive_c/users" -name trusted-roots.pem)"

# The same authority also among the distrusted certificates (the
# "Untrusted Certificates" IT pushes when an authority is compromised):
# distrust wins.
certificate_entry Disallowed
room14_trusting_windows "an authority this computer does not trust"
certificate_entry Disallowed -

# A CA file in a folder whose name is not ASCII.
mkdir -p "$E2E_DIR/Zoë 測試"
cp "$BROKER_CA_FILE" "$E2E_DIR/Zoë 測試/authority.pem"
EXAM_TRUST=system room_under_wine room15 follow room15 -- \
    --ca-file "Z:${E2E_DIR//\//\\}\\Zoë 測試\\authority.pem"
exam_wait_title 60 room15 "exam $EXAM, room room15, link up"
e2e_log "room15 with its CA file under a non-ASCII folder: $(exam_title room15)"
EXAM_PASSED=1
