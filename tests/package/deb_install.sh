#!/usr/bin/env bash
# The Debian package as a user meets it: apt installs it on a machine without
# the program, the installed talvenor-countdown opens its window, and
# `apt-get remove` takes every file away again.
#
# Environment: DEB (the package to try; when unset, one is made from the build
# folder BUILD_DIR with cpack), PACKAGE, CLOCK_READER, as the e2e harness.
# Installing system packages needs root; as another user the test is skipped.
source "$(dirname "$0")/../e2e/harness.sh"

[ "$(id -u)" -eq 0 ] || { echo "package: not root, skipping"; exit 77; }
e2e_need apt-get dpkg-deb dpkg-query
apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=900 "$@" \
        >>"$E2E_DIR/apt.log" 2>&1 || { tail -n 30 "$E2E_DIR/apt.log"; e2e_fail "apt-get $*"; }
}
package_status() { dpkg-query -W -f='${db:Status-Status}' "$PACKAGE" 2>/dev/null; }

deb=${DEB:-}
if [ -z "$deb" ]; then
    cpack --config "$BUILD_DIR/CPackConfig.cmake" -G DEB -B "$E2E_DIR/cpack" \
        >"$E2E_DIR/cpack.log" 2>&1 || { cat "$E2E_DIR/cpack.log"; e2e_fail "cpack failed"; }
    deb=$(ls "$E2E_DIR"/cpack/*.deb)
fi
deb=$(realpath "$deb")
e2e_log "trying $deb"

# A clean state: no earlier copy of the package, nor of the build's own install.
[ -z "$(package_status)" ] || [ "$(package_status)" = not-installed ] || apt_get purge "$PACKAGE"
for manifest in "$BUILD_DIR"/install_manifest*.txt; do
    [ -f "$manifest" ] || continue
    e2e_log "removing the build's own install listed in $manifest"
    xargs -d '\n' rm -f <"$manifest"
done
hash -r
! command -v talvenor-countdown >/dev/null || e2e_fail "talvenor-countdown is still installed at $(command -v talvenor-countdown)"

# The package's own files, as dpkg-deb lists them (without the leading ".").
mapfile -t files < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
[ ${#files[@]} -gt 0 ] || e2e_fail "the package holds no files"

installed=0
remove_if_installed() { [ $installed -eq 1 ] && apt-get -y -q remove "$PACKAGE" >/dev/null 2>&1; e2e_cleanup; }
trap remove_if_installed EXIT
apt_get install "$deb"
installed=1
[ "$(package_status)" = installed ] || e2e_fail "status after install: $(package_status)"
hash -r
[ "$(command -v talvenor-countdown)" = /usr/bin/talvenor-countdown ] ||
    e2e_fail "talvenor-countdown is $(command -v talvenor-countdown), not /usr/bin/talvenor-countdown"
for file in "${files[@]}"; do
    [ -e "$file" ] || e2e_fail "$file was not installed"
done
e2e_log "installed ${#files[@]} files"
# Every library it needs is the system's: a run path would only send the
# loader looking elsewhere first ($ORIGIN/../lib, or the current folder).
runpath=$(readelf -d /usr/bin/talvenor-countdown | grep -E 'RPATH|RUNPATH')
[ -z "$runpath" ] || e2e_fail "the installed program carries a run path: $runpath"

PROGRAM=/usr/bin/talvenor-countdown
e2e_start_display
e2e_start_program
title=$(xdotool getwindowname "$WID")
[ "$title" = "Talvenor　倒數計時器" ] || e2e_fail "window title '$title'"
e2e_wait_for 30 "clock=00:30 00" digits=blue background=white start=on pause=off reset=off
e2e_log "the installed program shows: $READING"
kill "$PROGRAM_PID"
e2e_wait_exit "$PROGRAM_PID" 30 >/dev/null

apt_get remove "$PACKAGE"
installed=0
[ "$(package_status)" = not-installed ] || [ -z "$(package_status)" ] ||
    e2e_fail "status after remove: $(package_status); remove should leave no configuration behind"
left=()
for file in "${files[@]}"; do
    [ ! -e "$file" ] || left+=("$file")
done
[ ${#left[@]} -eq 0 ] || e2e_fail "left behind after remove: ${left[*]}"
[ ! -e /usr/share/doc/$PACKAGE ] || e2e_fail "/usr/share/doc/$PACKAGE left behind"
e2e_log "removed; nothing left behind"
