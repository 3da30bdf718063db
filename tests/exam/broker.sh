#!/usr/bin/env bash
# A private Mosquitto broker for the exam tests and the demo, set up as a
# school would set up its own (docs/EXAMS.md): TLS with a certificate made
# for it, no anonymous clients, an account per room and one for the office,
# and the very configuration and ACL a school uses (docs/mosquitto/). It
# listens on loopback only, on ports free at the time, and keeps its retained
# messages on disk in its own folder, so a restart, even after kill -9, loses
# none.
#
# As a library (bash):
#   source tests/exam/broker.sh
#   broker_setup                  # certificates, accounts, configuration in BROKER_DIR
#   broker_setup --rooms 50       # the same, with 50 more rooms: bench01 ... bench50
#   broker_start                  # exports BROKER_PORT (TLS), BROKER_PLAIN_PORT, BROKER_URL ...
#   broker_password_file room12   # prints the account's password file (owner-only)
#   broker_kill; broker_start     # kill -9, then the same broker on the same ports
#   broker_stop                   # an orderly stop (saves its data)
#   broker_show_log               # its log, on stderr
#   broker_cleanup                # stops it and removes its folder
#
# As a command:
#   broker.sh run PROGRAM [ARGS...]
#       runs PROGRAM with a broker started for it and the variables below
#       exported; prints the broker's log when PROGRAM fails. Exits 77 (skip)
#       when Mosquitto is not installed.
#
# Exported by broker_setup and broker_start:
#   BROKER_DIR            the broker's folder (removed by broker_cleanup)
#   BROKER_CA_FILE        the authority that signed the broker's certificate
#   BROKER_OTHER_CA_FILE  an unrelated authority, which must not be trusted
#   BROKER_ACCOUNTS       "office room12 room14 room15 room16": office leads, the others are rooms
#   BROKER_PORT           the TLS listener (certificate for localhost and 127.0.0.1)
#   BROKER_PLAIN_PORT     a plain listener on 127.0.0.1, with the same accounts and ACL
#   BROKER_URL            mqtts://localhost:BROKER_PORT
#   BROKER_PLAIN_URL      mqtt://127.0.0.1:BROKER_PLAIN_PORT
#   BROKER_PID            the running broker
#
# Safe to source from scripts that run under `set -euo pipefail`.

BROKER_SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

broker_program() {
    command -v mosquitto 2>/dev/null || { [ -x /usr/sbin/mosquitto ] && echo /usr/sbin/mosquitto; }
}

broker_installed() {
    [ -n "$(broker_program)" ] && command -v mosquitto_passwd >/dev/null &&
        command -v openssl >/dev/null
}

# broker_setup [--rooms N] [ACCOUNT...]: a new folder with everything the
# broker needs. --rooms adds N room accounts bench01, bench02 ... (for the
# benchmark's crowd of rooms) to the accounts given or the usual ones.
broker_setup() {
    local rooms=0
    if [ "${1:-}" = --rooms ]; then
        rooms=$2
        shift 2
    fi
    BROKER_DIR=$(mktemp -d "${TMPDIR:-/tmp}/exam-broker.XXXXXX") || return 1
    chmod 700 "$BROKER_DIR"
    BROKER_ACCOUNTS=${*:-office room12 room14 room15 room16}
    [ "$rooms" -eq 0 ] || BROKER_ACCOUNTS+=" $(seq -f 'bench%02g' -s ' ' 1 "$rooms")"
    export BROKER_DIR BROKER_ACCOUNTS
    mkdir -p "$BROKER_DIR/certs" "$BROKER_DIR/accounts" "$BROKER_DIR/data"
    cp "$BROKER_SOURCE_DIR/../../docs/mosquitto/talvenor.acl" "$BROKER_DIR/talvenor.acl"
    broker_make_certificates || return 1
    broker_make_accounts || return 1
    BROKER_PORT="" BROKER_PLAIN_PORT=""
}

# An authority with its server certificate, and an unrelated authority.
broker_make_certificates() {
    local certs=$BROKER_DIR/certs
    (
        cd "$certs" || exit 1
        : >index.txt
        local valid=(-startdate "$(date -u -d '-1 day' +%Y%m%d%H%M%SZ)"
                     -enddate "$(date -u -d '+7 days' +%Y%m%d%H%M%SZ)")
        local sign=(openssl ca -batch -notext -config "$BROKER_SOURCE_DIR/test_ca.cnf" "${valid[@]}")
        local key=(openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
        for authority in ca other-ca; do
            "${key[@]}" -subj "/CN=Talvenor test $authority" -keyout $authority.key -out $authority.csr &&
                "${sign[@]}" -selfsign -keyfile $authority.key -in $authority.csr \
                    -out $authority.crt -extensions authority || exit 1
        done
        "${key[@]}" -subj "/CN=127.0.0.1" -keyout exams.key -out exams.csr &&
            "${sign[@]}" -cert ca.crt -keyfile ca.key -in exams.csr -out exams.crt \
                -extensions server || exit 1
    ) >"$BROKER_DIR/openssl.log" 2>&1 || {
        echo "broker: could not make the certificates:" >&2
        cat "$BROKER_DIR/openssl.log" >&2
        return 1
    }
    BROKER_CA_FILE=$certs/ca.crt
    BROKER_OTHER_CA_FILE=$certs/other-ca.crt
    export BROKER_CA_FILE BROKER_OTHER_CA_FILE
}

# Each account gets a random password, in a file of its own that only its
# owner may read: the form the program's --password-file takes.
broker_make_accounts() {
    local passwords=$BROKER_DIR/talvenor.passwd account file
    : >"$passwords"
    chmod 600 "$passwords"
    for account in $BROKER_ACCOUNTS; do
        file=$BROKER_DIR/accounts/$account.pw
        (umask 077 && openssl rand -hex 16 >"$file") || return 1
        mosquitto_passwd -b "$passwords" "$account" "$(head -n 1 "$file")" || return 1
    done
}

broker_password_file() {
    echo "$BROKER_DIR/accounts/$1.pw"
}

broker_password() {
    head -n 1 "$(broker_password_file "$1")"
}

# A port nobody listens on now. Another program may still take it before the
# broker does: broker_start then tries other ports.
broker_free_port() {
    local used port
    used=$(ss -Hltn 2>/dev/null | awk '{ sub(/.*:/, "", $4); print $4 }')
    for _ in $(seq 100); do
        port=$((20000 + RANDOM % 30000))
        [ "$port" != "${1:-}" ] && ! grep -qx "$port" <<<"$used" && { echo "$port"; return 0; }
    done
    return 1
}

# The school's configuration as docs/EXAMS.md gives it, its files in the
# broker's folder and its listener on loopback; then what only a test wants:
# a plain listener, the log in the folder with the lines the tests wait for
# ("running" and each subscription, which a school's log leaves out), the
# data in the folder.
broker_write_config() {
    sed -e "s|/etc/mosquitto/|$BROKER_DIR/|g" -e "s|^listener 8883$|listener $BROKER_PORT 127.0.0.1|" \
        "$BROKER_SOURCE_DIR/../../docs/mosquitto/talvenor.conf" >"$BROKER_DIR/mosquitto.conf"
    cat >>"$BROKER_DIR/mosquitto.conf" <<EOF

# As root the broker would switch to the mosquitto user, who may not read
# this folder.
user $(id -un)
persistence_location $BROKER_DIR/data/
log_dest file $BROKER_DIR/mosquitto.log
log_type error
log_type warning
log_type notice
log_type information
log_type subscribe
log_timestamp_format %H:%M:%S

listener $BROKER_PLAIN_PORT 127.0.0.1
EOF
}

# Starts the broker and waits until it accepts clients. The first start picks
# the ports; later starts (after broker_stop or broker_kill) keep them, as a
# school's broker keeps its address.
broker_start() {
    local program log=$BROKER_DIR/mosquitto.log tries=1 first=0
    program=$(broker_program) || { echo "broker: mosquitto is not installed" >&2; return 1; }
    [ -z "$BROKER_PORT" ] && first=1
    for tries in 1 2 3 4 5; do
        if [ $first -eq 1 ]; then
            BROKER_PORT=$(broker_free_port) && BROKER_PLAIN_PORT=$(broker_free_port "$BROKER_PORT") ||
                { echo "broker: no free port found" >&2; return 1; }
        fi
        broker_write_config
        local lines=0
        [ -f "$log" ] && lines=$(wc -l <"$log")
        "$program" -c "$BROKER_DIR/mosquitto.conf" >>"$BROKER_DIR/stderr.log" 2>&1 </dev/null &
        BROKER_PID=$!
        local deadline=$((SECONDS + 20))
        while ! tail -n +"$((lines + 1))" "$log" 2>/dev/null | grep -q ' running$'; do
            if ! kill -0 "$BROKER_PID" 2>/dev/null; then
                wait "$BROKER_PID" 2>/dev/null || true
                BROKER_PID=""
                break
            fi
            [ $SECONDS -lt $deadline ] || { broker_show_log; broker_kill; return 1; }
            sleep 0.05
        done
        if [ -n "$BROKER_PID" ]; then
            BROKER_URL=mqtts://localhost:$BROKER_PORT
            BROKER_PLAIN_URL=mqtt://127.0.0.1:$BROKER_PLAIN_PORT
            export BROKER_PORT BROKER_PLAIN_PORT BROKER_URL BROKER_PLAIN_URL BROKER_PID
            return 0
        fi
        # A port taken meanwhile: the first start tries others; a restart
        # waits for its own to be free again.
        [ $first -eq 1 ] || sleep 1
    done
    echo "broker: mosquitto did not start after $tries tries" >&2
    broker_show_log
    return 1
}

# broker_signal SIGNAL: sends it and waits for the broker to end.
broker_signal() {
    [ -n "${BROKER_PID:-}" ] || return 0
    kill "-$1" "$BROKER_PID" 2>/dev/null || true
    wait "$BROKER_PID" 2>/dev/null || true
    BROKER_PID=""
}
broker_stop() { broker_signal TERM; }
broker_kill() { broker_signal KILL; }

# A broker that hangs (stopped, not ended): its clients' connections stay
# open and silent, as when a network cable is pulled.
broker_freeze() { kill -STOP "$BROKER_PID"; }
broker_thaw() { kill -CONT "$BROKER_PID"; }

broker_show_log() {
    [ -n "${BROKER_DIR:-}" ] || return 0
    echo "broker: the last lines of its log ($BROKER_DIR/mosquitto.log):" >&2
    tail -n 60 "$BROKER_DIR/mosquitto.log" "$BROKER_DIR/stderr.log" 2>/dev/null | sed 's/^/  broker: /' >&2 ||
        true
}

broker_cleanup() {
    broker_kill
    [ -z "${BROKER_DIR:-}" ] || rm -rf "$BROKER_DIR"
    unset BROKER_DIR BROKER_PID
}

# broker_client_args ACCOUNT [plain]: the options of mosquitto_pub and
# mosquitto_sub for an account, over TLS (or the plain listener), in
# BROKER_CLIENT_ARGS.
broker_client_args() {
    if [ "${2:-}" = plain ]; then
        BROKER_CLIENT_ARGS=(-h 127.0.0.1 -p "$BROKER_PLAIN_PORT")
    else
        BROKER_CLIENT_ARGS=(-h localhost -p "$BROKER_PORT" --cafile "$BROKER_CA_FILE")
    fi
    BROKER_CLIENT_ARGS+=(-u "$1" -P "$(broker_password "$1")")
}

broker_run() {
    broker_installed || { echo "broker: mosquitto, mosquitto_passwd or openssl not installed, skipping" >&2; return 77; }
    broker_setup && broker_start || { broker_cleanup; return 1; }
    local status=0
    "$@" || status=$?
    [ $status -eq 0 ] || broker_show_log
    broker_cleanup
    return $status
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case "${1:-}" in
    run)
        shift
        broker_run "$@"
        exit $?
        ;;
    *)
        echo "usage: $0 run PROGRAM [ARGS...]" >&2
        exit 2
        ;;
    esac
fi
