#!/usr/bin/env bash
# A double-click on the logo, the banner or the web address line with no
# browser and no opener on the machine: nothing visible happens and the
# program keeps counting. Then with an opener that hangs: the double-click
# reaches it with the maker's address, and the program does not wait for it.
source "$(dirname "$0")/harness.sh"

e2e_start_display
# The program needs nothing from PATH; an empty one hides xdg-open and every browser.
mkdir "$E2E_DIR/bin"
e2e_start_program PATH="$E2E_DIR/bin" BROWSER= XDG_CURRENT_DESKTOP=
windows=$(e2e_visible_windows)

e2e_wait_for 30 "clock=00:30 00" start=on
e2e_click START
e2e_wait_for 10 "clock=00:29 5?" start=off
# The logo, the banner and the web address line.
strip=("34 465" "300 445" "150 485")
for place in "${strip[@]}"; do
    e2e_double_click $place
done
e2e_read
at=$(e2e_seconds_shown)
e2e_wait_until_at_most 10 $((at - 2))
[ "$(e2e_visible_windows)" = "$windows" ] || e2e_fail "a window appeared: $(e2e_visible_windows)"
[ -z "$(e2e_descendants "$PROGRAM_PID")" ] || e2e_fail "something was left running"
e2e_log "no opener: nothing shown, still counting: $READING"
e2e_close_window
status=0
e2e_wait_exit "$PROGRAM_PID" 20 || status=$?
[ "$status" -eq 0 ] || e2e_fail "exit status $status"

# An opener that records the address and hangs, as a browser stuck starting.
cat >"$E2E_DIR/bin/xdg-open" <<SH
#!/bin/bash
echo \$\$ >>"$E2E_DIR/opener.pids"
echo "\$1" >>"$E2E_DIR/opened"
exec sleep 120
SH
chmod +x "$E2E_DIR/bin/xdg-open"
trap 'kill $(cat "$E2E_DIR/opener.pids" 2>/dev/null) 2>/dev/null; e2e_cleanup' EXIT
e2e_start_program PATH="$E2E_DIR/bin:/usr/bin:/bin" BROWSER= XDG_CURRENT_DESKTOP=
e2e_wait_for 30 "clock=00:30 00" start=on
e2e_click START
e2e_wait_for 10 "clock=00:29 5?" start=off
for place in "${strip[@]}"; do
    e2e_double_click $place
done
deadline=$((SECONDS + 20))
until [ "$(wc -l <"$E2E_DIR/opened" 2>/dev/null || echo 0)" -ge 3 ] || [ $SECONDS -ge $deadline ]; do
    sleep 0.1
done
opened=$(sort -u "$E2E_DIR/opened" 2>/dev/null)
e2e_log "the opener was asked for: $(tr '\n' ' ' <"$E2E_DIR/opened" 2>/dev/null)"
[ "$(wc -l <"$E2E_DIR/opened")" -eq 3 ] || e2e_fail "three double-clicks, $(wc -l <"$E2E_DIR/opened") pages asked for"
[ "$opened" = "http://$WEB_HOST/" ] || e2e_fail "opened '$opened', not http://$WEB_HOST/"
e2e_read
at=$(e2e_seconds_shown)
e2e_wait_until_at_most 10 $((at - 2))
e2e_log "with the opener hanging, still counting: $READING"
