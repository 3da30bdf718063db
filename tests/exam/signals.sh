#!/usr/bin/env bash
# The exam's sounds as the rooms hear them: the office and three rooms play
# through one real PulseAudio (private to the test), each sound counted by
# the process that played it. The wall clock of every window is moved on
# together (libfaketime, the broker's clock untouched) to a few seconds
# before 15:00, 5:00 and zero; each window must play one sound at 15:00, one
# at 5:00 and five at zero, and show yellow on red at the end, as a single
# timer does.
source "$(dirname "$0")/exam_harness.sh"

e2e_start_sound_server
e2e_faketime_env "+0"
clock=("${FAKETIME_ENV[@]}" FAKETIME_DONT_FAKE_MONOTONIC=1)
rooms=(room12 room14 room15)

for room in "${rooms[@]}"; do
    exam_window "$room" follow "$room" "${clock[@]}"
done
exam_window lead lead office "${clock[@]}" -- --minutes 16
for room in "${rooms[@]}"; do
    exam_wait_title 20 "$room" "link up"
done
exam_use lead
e2e_click START
e2e_wait_for 10 "clock=00:15 5?"
for room in "${rooms[@]}"; do
    exam_use "$room"
    e2e_wait_for 10 "clock=00:15 5?"
done

# The sounds each window played so far: the sound server's log names the
# process behind every new stream.
sounds_of() {
    grep -c "application.process.id = \"${EXAM_PID[$1]}\"" "$SOUND_SERVER_DIR/pulseaudio.log" || true
}
# sounds_reach N TIMEOUT_S: until every window has played N sounds in all.
sounds_reach() {
    local want=$1 deadline=$((SECONDS + $2)) name
    for name in lead "${rooms[@]}"; do
        until [ "$(sounds_of "$name")" -ge "$want" ]; do
            [ $SECONDS -lt $deadline ] || e2e_fail "$name played $(sounds_of "$name") sounds, not $want"
            sleep 0.2
        done
    done
}
# Room for a stray extra sound, then exactly that many from each.
sounds_exactly() {
    local want=$1 name
    sleep 2
    for name in lead "${rooms[@]}"; do
        [ "$(sounds_of "$name")" = "$want" ] || e2e_fail "$name played $(sounds_of "$name") sounds, not $want"
    done
    e2e_log "each window played $want sounds"
}

# jump_to SECONDS: every window's wall clock moved on, so that the lead stands
# at about that many seconds left; each window counts the seconds passed one
# per poll, through the boundary, as a single timer does after a sleep.
offset=0
jump_to() {
    exam_use lead
    e2e_read && e2e_parse_shown
    [ -n "$SHOWN" ] || e2e_fail "could not read the office's clock: $READING"
    offset=$((offset + SHOWN - $1))
    e2e_set_faketime "+$offset"
    e2e_log "at ${SHOWN}s left, every clock moved to +${offset}s"
}

[ "$(sounds_of lead)" = 0 ] || e2e_fail "the office played a sound before 15:00"
jump_to 904
sounds_reach 1 20
sounds_exactly 1
exam_same_second "${rooms[@]}"

jump_to 304
sounds_reach 2 20
sounds_exactly 2
for name in lead "${rooms[@]}"; do
    exam_use "$name"
    e2e_wait_for 5 digits=yellow background=red
done

jump_to 4
sounds_reach 7 30
sounds_exactly 7
for name in lead "${rooms[@]}"; do
    exam_use "$name"
    e2e_wait_for 5 "clock=00:00 00" digits=yellow background=red
done
e2e_log "every window at 00:00, yellow on red"
EXAM_PASSED=1
