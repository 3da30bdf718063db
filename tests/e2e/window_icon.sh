#!/usr/bin/env bash
# The window's icon on X11: each size drawn for it, as the window manager and
# the task switcher read it (_NET_WM_ICON). The program sets it just after the
# window's first frame, so it is waited for, a few seconds at most.
source "$(dirname "$0")/harness.sh"
e2e_need xprop python3

e2e_start_display
e2e_start_program
icons_dir="$(dirname "$0")/../../resources/icons/hicolor"
checker="$(dirname "$0")/../windows/check_window_icon.py"
deadline=$((SECONDS + 10))
until icon=$(python3 "$checker" "$WID" "$icons_dir" 2>&1); do
    [ $SECONDS -lt $deadline ] || e2e_fail "no icon 10 s after the window showed: $icon"
    sleep 0.2
done
e2e_log "$icon"
# Every size drawn for the icon is there, the largest too.
for size in 16 24 32 48 256; do
    grep -q "\b$size px:" <<<"$icon" || e2e_fail "no $size px image in: $icon"
done
e2e_wait_for 30 "clock=00:30 00" digits=blue background=white start=on
e2e_close_and_wait_exit
