#!/usr/bin/env bash
# A room on Windows following an office on Linux: the zip's program, unpacked
# into a fresh folder and run under Wine, follows the exam through the test's
# broker over TLS on loopback with the libmosquitto and OpenSSL it ships. It
# waits for the office, locked; then shows the office's START, PAUSE and
# RESET at the office's second. Without --ca-file it trusts Windows' own
# store of roots: a broker certificate from the test's authority is refused
# until that authority is one of the store's roots, then accepted.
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

# Windows' roots: Wine's store holds the system's authorities, not the test's.
EXAM_TRUST=system room_under_wine room14 follow room14
exam_wait_title 30 room14 "an authority this computer does not trust"
e2e_log "room14, trusting Windows' roots only: $(exam_title room14)"
kill "${EXAM_PID[room14]}"
wait "${EXAM_PID[room14]}" 2>/dev/null || true

# The test's authority made one of the current user's trusted roots, as a
# school's IT would through group policy: the room connects without --ca-file.
der=$E2E_DIR/ca.der
openssl x509 -in "$BROKER_CA_FILE" -outform DER -out "$der" || e2e_fail "the authority could not be converted"
thumbprint=$(openssl x509 -in "$BROKER_CA_FILE" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')
python3 - "$der" "$thumbprint" >"$E2E_DIR/root.reg" <<'PY' || e2e_fail "the root's registry entry could not be written"
import struct, sys
der = open(sys.argv[1], "rb").read()
# A serialized certificate: property 32 (the certificate), X.509 encoding.
blob = struct.pack("<III", 32, 1, len(der)) + der
hexed = ",".join(f"{b:02x}" for b in blob)
print("REGEDIT4\n")
print(f"[HKEY_CURRENT_USER\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\{sys.argv[2]}]")
print(f'"Blob"=hex:{hexed}')
PY
wine regedit /S "$(winepath -w "$E2E_DIR/root.reg" 2>/dev/null)" >/dev/null 2>&1 || e2e_fail "regedit failed"
EXAM_TRUST=system room_under_wine room14 follow room14
exam_wait_title 60 room14 "exam $EXAM, room room14, link up"
e2e_log "room14 with the authority among Windows' roots: $(exam_title room14)"
EXAM_PASSED=1
