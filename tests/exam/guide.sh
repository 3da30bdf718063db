#!/usr/bin/env bash
# docs/EXAMS.md followed to the letter: its ```sh blocks, in the order the
# guide gives them, run by dash as a school's IT would type them, on the
# broker (as root), then on the office's computer and on a room's (each a
# user of its own: a home folder and an X screen of its own). Then the built
# program's office and room, started by the guide's own commands, must work
# together through the broker those blocks made: the room online in the
# office's view, following the office's START, and the exam's state still
# on the broker after kill -9.
#
# All of it runs in private mount and network namespaces, so this machine
# keeps its own /etc/mosquitto, /var/lib/mosquitto, /var/log/mosquitto, /run
# and /etc/hosts, and the broker's port 8883 is on a loopback of its own.
#
# What the test stands in for, and nothing else:
#   apt-get install   checks that the packages are installed: installing
#                     would change this machine and take apt's lock;
#   systemctl         does what Debian's mosquitto.service does (its
#                     ExecStartPre lines, then mosquitto -c
#                     /etc/mosquitto/mosquitto.conf), for there is no systemd
#                     here; after kill -9 it restarts the broker as the
#                     service's Restart=on-failure would;
#   talvenor-countdown  the built program (PROGRAM);
#   the school's DNS  /etc/hosts gives exams.school.example as 127.0.0.1;
#   the USB stick     the test copies an account's folder from the broker's
#                     home to the office's or the room's.
#
# Needs root (the namespaces). Exits 77 (skip) without root, Mosquitto, the
# program or Debian's own /etc/mosquitto/mosquitto.conf.

GUIDE_SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
skip() { echo "guide: $*, skipping"; exit 77; }

if [ -z "${GUIDE_PRIVATE:-}" ]; then
    [ "$(id -u)" -eq 0 ] || skip "not root (the test runs in namespaces of its own)"
    [ -x "${PROGRAM:-}" ] || skip "PROGRAM is not the built talvenor-countdown"
    command -v mosquitto_sub >/dev/null && [ -x /usr/sbin/mosquitto ] || skip "mosquitto not installed"
    unshare --mount --net true 2>/dev/null || skip "unshare --mount --net is not allowed here"
    conffile=$(dpkg-query -W -f='${Conffiles}\n' mosquitto | awk '$1 == "/etc/mosquitto/mosquitto.conf" { print $2 }')
    [ "$(md5sum </etc/mosquitto/mosquitto.conf | cut -d' ' -f1)" = "$conffile" ] ||
        skip "/etc/mosquitto/mosquitto.conf is not Debian's own"
    GUIDE_PRIVATE=1 exec unshare --mount --net -- bash "$0" "$@"
fi

source "$GUIDE_SOURCE/tests/e2e/harness.sh"
e2e_need dash openssl mosquitto_passwd ip ss

# A fresh broker machine: Debian's /etc/mosquitto as the package installs
# it, empty data, log and run folders, the broker's name in /etc/hosts.
fresh=$E2E_DIR/etc-mosquitto
mkdir -p "$fresh"
dpkg -L mosquitto | grep '^/etc/mosquitto/' | while read -r path; do
    if [ -d "$path" ]; then mkdir -p "$fresh${path#/etc/mosquitto}"; else cp -p "$path" "$fresh${path#/etc/mosquitto}"; fi
done
cp /etc/hosts "$E2E_DIR/hosts" && echo "127.0.0.1 exams.school.example exams" >>"$E2E_DIR/hosts"
{
    mount -t tmpfs -o mode=755 tmpfs /etc/mosquitto && cp -a "$fresh/." /etc/mosquitto/ &&
        mount -t tmpfs -o mode=755 tmpfs /var/lib/mosquitto && chown mosquitto: /var/lib/mosquitto &&
        mount -t tmpfs -o mode=755 tmpfs /var/log/mosquitto &&
        mount -t tmpfs -o mode=755 tmpfs /run &&
        mount --bind "$E2E_DIR/hosts" /etc/hosts &&
        ip link set lo up
} || e2e_fail "could not make the private broker machine"

# The stand-ins named at the top, first on every block's PATH.
shims=$E2E_DIR/shims
mkdir -p "$shims"
ln -s "$PROGRAM" "$shims/talvenor-countdown"
cat >"$shims/apt-get" <<'EOF'
#!/bin/sh
[ "$1" = install ] || { echo "apt-get (guide test): only install is checked" >&2; exit 1; }
shift
for package; do
    case $package in -*) continue ;; esac
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        { echo "apt-get (guide test): $package is not installed" >&2; exit 1; }
done
EOF
cat >"$shims/systemctl" <<EOF
#!/bin/sh
pidfile=/run/mosquitto/mosquitto.pid
log=$E2E_DIR/broker-stderr.log
EOF
cat >>"$shims/systemctl" <<'EOF'
# The broker of the pid file, if that process is still a mosquitto.
running() {
    pid=$(cat "$pidfile" 2>/dev/null) && [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = mosquitto ]
}
stop() {
    running || return 0
    kill "$pid"
    while [ -d /proc/"$pid" ]; do sleep 0.05; done
}
start() {
    mkdir -m 740 -p /var/log/mosquitto && chown mosquitto /var/log/mosquitto &&
        mkdir -m 740 -p /run/mosquitto && chown mosquitto /run/mosquitto || exit 1
    setsid /usr/sbin/mosquitto -c /etc/mosquitto/mosquitto.conf </dev/null >>"$log" 2>&1 &
    started=$!
    tries=0
    until ss -Hltn 'sport = :8883' | grep -q .; do
        tries=$((tries + 1))
        if ! kill -0 "$started" 2>/dev/null || [ $tries -gt 400 ]; then
            echo "systemctl (guide test): mosquitto did not start; /var/log/mosquitto/mosquitto.log:" >&2
            tail -n 20 /var/log/mosquitto/mosquitto.log "$log" >&2
            exit 1
        fi
        sleep 0.05
    done
}
case "$1 ${2%.service}" in
"start mosquitto") running || start ;;
"restart mosquitto") stop && start ;;
"stop mosquitto") stop ;;
"reload mosquitto") running && kill -HUP "$pid" ;;
*) echo "systemctl (guide test): '$*' is not one of the guide's" >&2; exit 1 ;;
esac
EOF
chmod 755 "$shims"/*
guide_path=$shims:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
broker_stop_for_good() { PATH=$guide_path systemctl stop mosquitto; }
trap 'broker_stop_for_good; guide_stop_timers; e2e_cleanup' EXIT

# The guide's ```sh COMPUTER blocks, numbered in order: NN-COMPUTER.sh.
blocks=$E2E_DIR/blocks
mkdir -p "$blocks"
awk -v dir="$blocks" '
    /^```sh/ { n++; name = sprintf("%s/%02d-%s.sh", dir, n, $2 == "" ? "unmarked" : $2); inside = 1; next }
    /^```/ && inside { inside = 0; close(name); next }
    inside { print > name }
' "$GUIDE_SOURCE/docs/EXAMS.md"
for block in "$blocks"/*; do
    case $(basename "$block" .sh) in
    [0-9][0-9]-broker | [0-9][0-9]-office | [0-9][0-9]-room) ;;
    *) e2e_fail "a sh block of the guide says not where it runs (broker, office or room): $(head -n 3 "$block")" ;;
    esac
done
e2e_log "the guide's blocks: $(cd "$blocks" && echo *)"

# Each computer is a home folder of its own; the office and the room also
# get an X screen of their own, and their account's folder on the "stick".
declare -A home=([broker]=$E2E_DIR/broker [office]=$E2E_DIR/office [room]=$E2E_DIR/room)
declare -A account=([office]=office [room]=room12)
declare -A screen bus timer_pid wid
arrive() {
    local computer=$1
    [ ! -d "${home[$computer]}" ] || return 0
    mkdir -m 700 -p "${home[$computer]}"
    [ "$computer" != broker ] || return 0
    cp -r "${home[broker]}/exam-accounts/${account[$computer]}" "${home[$computer]}/" ||
        e2e_fail "the broker's blocks made no folder for ${account[$computer]}"
    e2e_start_display
    screen[$computer]=$DISPLAY
    bus[$computer]=$DBUS_SESSION_BUS_ADDRESS
}

# guide_run COMPUTER SCRIPT BLOCKS [background]: the script (made of the
# guide's BLOCKS) in dash (-e: a failing command stops it, as a person stops
# at an error), in the computer's home, its output in COMPUTER.log.
guide_run() {
    local computer=$1 script=$2 names=$3
    (
        cd "${home[$computer]}" &&
            export HOME=${home[$computer]} PATH=$guide_path DISPLAY=${screen[$computer]:-} \
                DBUS_SESSION_BUS_ADDRESS=${bus[$computer]:-disabled:} &&
            exec setsid dash -e -x "$script"
    ) >>"$E2E_DIR/$computer.log" 2>&1 &
    [ "${4:-}" = background ] && { timer_pid[$computer]=$!; return 0; }
    wait $! || { sed "s/^/  $computer: /" "$E2E_DIR/$computer.log" | tail -n 40; e2e_fail "the guide's $names failed"; }
}
guide_stop_timers() {
    local pid
    for pid in "${timer_pid[@]}"; do kill -- "-$pid" 2>/dev/null; done
}

# Runs the blocks in order. Blocks of one computer that follow each other
# run in one shell, as typed in one terminal; a block that starts the timer
# runs in the background, and the test waits for its window.
pending=$E2E_DIR/pending.sh
pending_computer="" pending_blocks=""
flush() {
    [ -n "$pending_computer" ] || return 0
    guide_run "$pending_computer" "$pending" "$pending_blocks"
    pending_computer="" pending_blocks=""
}
for block in "$blocks"/*; do
    name=$(basename "$block" .sh)
    computer=${name#*-}
    [ "$computer" = "$pending_computer" ] || flush
    arrive "$computer"
    if grep -q '^talvenor-countdown ' "$block"; then
        flush
        guide_run "$computer" "$block" "$name" background
        export DISPLAY=${screen[$computer]}
        PROGRAM_PID=${timer_pid[$computer]}
        e2e_wait_window
        wid[$computer]=$WID
        e2e_log "$name: the $computer's timer shows window $WID"
        continue
    fi
    [ -n "$pending_computer" ] || : >"$pending"
    cat "$block" >>"$pending"
    pending_computer=$computer pending_blocks+="${pending_blocks:+ }$name"
    e2e_log "$name: $(grep -c . "$block") lines for the $computer's shell"
done
flush
[ -n "${wid[office]:-}" ] && [ -n "${wid[room]:-}" ] || e2e_fail "the guide starts no office's or no room's timer"

# What the broker's blocks left: the shipped configuration and ACL, no
# authority's key on the broker, the accounts' file for the broker alone.
for file in conf.d/talvenor.conf talvenor.acl; do
    cmp "/etc/mosquitto/$file" "$GUIDE_SOURCE/docs/mosquitto/${file#conf.d/}" ||
        e2e_fail "the guide writes /etc/mosquitto/$file other than docs/mosquitto/${file#conf.d/}"
done
keys=$(find /etc/mosquitto "${home[broker]}" -name 'exams-ca.key')
[ -z "$keys" ] || e2e_fail "the authority's key is left on the broker: $keys"
[ "$(stat -c '%U %a' /etc/mosquitto/talvenor.passwd)" = "mosquitto 600" ] ||
    e2e_fail "talvenor.passwd is $(stat -c '%U %a' /etc/mosquitto/talvenor.passwd)"
grep -q "The broker takes the office's account." "$E2E_DIR/broker.log" ||
    e2e_fail "the guide's check of the office's account did not pass"

# The settings file the guide shows is the one its blocks gave the room.
awk '/^```ini/ { inside = 1; next } /^```/ && inside { exit } inside' "$GUIDE_SOURCE/docs/EXAMS.md" \
    >"$E2E_DIR/shown.conf"
cmp "$E2E_DIR/shown.conf" "${home[room]}/.config/talvenor-countdown/exams.conf" ||
    e2e_fail "the guide shows a settings file other than the room's: $(cat "${home[room]}/.config/talvenor-countdown/exams.conf")"

# as_office ARGS...: mosquitto_sub as the guide's check runs it, with the
# options the guide put in the broker's ~/.config/mosquitto_sub.
as_office() { HOME=${home[broker]} timeout 20 mosquitto_sub "$@"; }
title() { DISPLAY=${screen[$1]} xdotool getwindowname "${wid[$1]}"; }
wait_title() {
    local deadline=$((SECONDS + $1))
    until [[ $(title "$2") == *"$3"* ]]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "the $2's title is '$(title "$2")', not '$3'"
        sleep 0.2
    done
    e2e_log "the $2's title: $(title "$2")"
}

wait_title 30 office "exam hall-b, exam office, link up"
wait_title 30 room "exam hall-b, room room12, waiting for the exam office, link up"
status=$(as_office -t 'talvenor/hall-b/rooms/room12/status/+' -C 1 -W 10)
e2e_log "the room's status, as the office reads it: $status"
[[ $status == *'"room":"room12"'* && $status == *'"online":true'* ]] ||
    e2e_fail "the room's status does not say room12 is online: $status"

export DISPLAY=${screen[office]}
WID=${wid[office]}
e2e_click START
wait_title 20 room "exam hall-b, room room12, link up"
state=$(as_office -t talvenor/hall-b/state -C 1 -W 10)
[ -n "$state" ] || e2e_fail "the office's START left no state on the broker"
e2e_log "the exam's state on the broker: $state"

# kill -9 mid-exam, then the broker as the service restarts it: the state
# is the same, and the timers connect again. The office's timer is held
# (SIGSTOP) meanwhile, for on reconnecting it publishes its state again,
# which would hide a broker that lost it.
pid=$(cat /run/mosquitto/mosquitto.pid)
[ "$(cat "/proc/$pid/comm")" = mosquitto ] || e2e_fail "the pid file names no broker"
connections=$(grep -c "u'room12'" /var/log/mosquitto/mosquitto.log)
kill -STOP -- "-${timer_pid[office]}"
# The broker saves every second: the kill comes once the save that holds
# the state is on disk, as it is a second after any change.
deadline=$((SECONDS + 5))
until grep -qaF -- "$state" /var/lib/mosquitto/mosquitto.db 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the broker did not save the exam's state within 5 s"
    sleep 0.1
done
kill -KILL "$pid"
while [ -d "/proc/$pid" ]; do sleep 0.05; done
PATH=$guide_path systemctl restart mosquitto || e2e_fail "the broker did not start again after kill -9"
kept=$(as_office -t talvenor/hall-b/state -C 1 -W 10)
kill -CONT -- "-${timer_pid[office]}"
[ "$kept" = "$state" ] || e2e_fail "after kill -9 the broker keeps the state '$kept', not '$state'"
e2e_log "after kill -9 and a restart the broker keeps the exam's state"
deadline=$((SECONDS + 60))
until [ "$(grep -c "u'room12'" /var/log/mosquitto/mosquitto.log)" -gt "$connections" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the room did not connect again after the restart"
    sleep 0.2
done
wait_title 30 office "exam hall-b, exam office, link up"
wait_title 10 room "exam hall-b, room room12, link up"

# The broker's log, where the guide sends IT: it names a refused password,
# and no line per save buries it, though every change was saved.
! as_office -t talvenor/hall-b/state -E -P not-the-password >"$E2E_DIR/refused" 2>&1 ||
    e2e_fail "a wrong password was taken"
log=/var/log/mosquitto/mosquitto.log
deadline=$((SECONDS + 10))
until grep -q "disconnected, not authorised" "$log"; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the log does not name the refused password: $(tail -n 5 "$log")"
    sleep 0.1
done
saves=$(grep -c "Saving in-memory database" "$log")
[ "$saves" -eq 0 ] || e2e_fail "the log has $saves lines about saving"
grep -qa "hall-b" /var/lib/mosquitto/mosquitto.db || e2e_fail "the broker saved no exam"
e2e_log "the log: $(wc -l <"$log") lines, $(grep -c 'not authorised' "$log") refusals, no saves"
e2e_log "passed"
