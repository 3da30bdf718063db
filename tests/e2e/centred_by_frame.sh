#!/usr/bin/env bash
# The window opens centred on the screen by its outer size, frame included:
# under a window manager (openbox) the frame's left and top edges lie within
# a pixel of the centre from the first look on, at two screen sizes; on a bare
# X server, without a frame, the client area is centred. The placement is made
# once: a window the user has moved stays where the user put it.
source "$(dirname "$0")/harness.sh"
e2e_need openbox xprop xwininfo

client_w=773
client_h=503

# Fills X Y (the client area's top left on the screen) and FRAME (left right
# top bottom, all 0 when the window has no frame); fails when the window is not
# mapped yet or its manager has not set the frame.
read_placement() {
    local info
    info=$(xwininfo -id "$WID" 2>/dev/null) || return 1
    [[ $info == *"Map State: IsViewable"* ]] || return 1
    X=$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
    Y=$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
    if [ "$1" = none ]; then
        FRAME=(0 0 0 0)
        return 0
    fi
    local extents
    extents=$(xprop -id "$WID" _NET_FRAME_EXTENTS 2>/dev/null)
    [[ $extents =~ =\ ([0-9]+),\ ([0-9]+),\ ([0-9]+),\ ([0-9]+) ]] || return 1
    FRAME=("${BASH_REMATCH[@]:1:4}")
}

# How far the outer frame's top left is from the centre, as "dx dy".
offset_from_centre() {
    local screen_w=$1 screen_h=$2
    local outer_w=$((client_w + FRAME[0] + FRAME[1])) outer_h=$((client_h + FRAME[2] + FRAME[3]))
    local left=$((X - FRAME[0])) top=$((Y - FRAME[2]))
    echo "$((left - (screen_w - outer_w) / 2)) $((top - (screen_h - outer_h) / 2))"
}

within_a_pixel() {
    local dx=$1 dy=$2
    ((dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1))
}

# check_case MANAGER WIDTHxHEIGHT
check_case() {
    local manager=$1 size=$2
    local screen_w=${size%x*} screen_h=${size#*x}
    E2E_SCREEN=${size}x24 e2e_start_display
    [ "$manager" = none ] || e2e_start_openbox
    e2e_start_program

    local deadline=$((SECONDS + 30)) looks=0 offset
    until read_placement "$manager"; do
        [ $SECONDS -lt $deadline ] || e2e_fail "$manager $size: the window was not placed"
        sleep 0.02
    done
    # From the first look on, for a second and a half: no jump after showing.
    local until_ms=$(($(date +%s%3N) + 1500))
    while (($(date +%s%3N) < until_ms)); do
        read_placement "$manager" || e2e_fail "$manager $size: the window went away"
        offset=$(offset_from_centre "$screen_w" "$screen_h")
        # shellcheck disable=SC2086
        within_a_pixel $offset ||
            e2e_fail "$manager $size: client at $X,$Y, frame ${FRAME[*]}: $offset px off the centre (look $looks)"
        looks=$((looks + 1))
        sleep 0.1
    done
    e2e_log "$manager $size: client at $X,$Y, frame ${FRAME[*]}, $offset px off the centre in $looks looks"

    # Moved by the user, it stays.
    local centred="$X,$Y"
    xdotool windowmove "$WID" $((X - FRAME[0] - 100)) $((Y - FRAME[2] - 50)) ||
        e2e_fail "could not move the window"
    deadline=$((SECONDS + 10))
    until read_placement "$manager" && [ "$X,$Y" != "$centred" ]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "$manager $size: the window did not move"
        sleep 0.1
    done
    sleep 0.5
    read_placement "$manager" || e2e_fail "$manager $size: the window went away"
    local moved="$X,$Y"
    sleep 1
    read_placement "$manager" || e2e_fail "$manager $size: the window went away"
    [ "$X,$Y" = "$moved" ] ||
        e2e_fail "$manager $size: moved by the user to $moved, then placed again at $X,$Y"

    kill "$PROGRAM_PID"
    [ "$manager" = none ] || kill "$E2E_WM_PID"
}

check_case openbox 1280x1024
check_case openbox 1920x1080
check_case none 1280x1024
