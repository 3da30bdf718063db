#!/usr/bin/env bash
# A room whose connection fails says why, in words a school's IT can act on,
# and never hangs: one row per fault, each against a real server made here
# on loopback (the test's broker, a second Mosquitto with an expired
# certificate and one made out to another name, an OpenSSL server that speaks
# only TLS 1.1, ports that never answer), and a broker that hangs once the
# room is connected. The room runs offscreen; the reason is read from its
# stderr, where the link writes what the title shows.
source "$(dirname "$0")/../e2e/harness.sh"
source "$(dirname "$0")/broker.sh"
broker_installed || { echo "exam: mosquitto not installed, skipping"; exit 77; }
e2e_need python3 openssl ss
export QT_QPA_PLATFORM=offscreen
here=$(cd "$(dirname "$0")" && pwd)
broker_setup && broker_start || e2e_fail "the broker did not start"
certs=$BROKER_DIR/certs

# Server certificates signed by the test's authority: one made out to the
# broker's names, one to another name.
cat >"$E2E_DIR/extensions.cnf" <<'EOF'
[ server ]
basicConstraints = CA:false
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost, IP:127.0.0.1, IP:::1
[ other_name ]
basicConstraints = CA:false
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:exams.other.test
EOF
# certificate NAME EXTENSIONS COMMON_NAME START END (openssl's YYYYMMDDHHMMSSZ)
certificate() {
    local name=$1 extensions=$2 common=$3
    (
        cd "$certs" &&
            openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
                -subj "/CN=$common" -keyout "$name.key" -out "$name.csr" &&
            openssl ca -batch -notext -config "$here/test_ca.cnf" -extfile "$E2E_DIR/extensions.cnf" \
                -extensions "$extensions" -cert ca.crt -keyfile ca.key -startdate "$4" -enddate "$5" \
                -in "$name.csr" -out "$name.crt"
    ) >>"$E2E_DIR/openssl.log" 2>&1 || { cat "$E2E_DIR/openssl.log"; e2e_fail "could not make $name.crt"; }
}
stamp() { date -u -d "$1" +%Y%m%d%H%M%SZ; }
expired_end=$(date -u -d '-2 days' '+%Y-%m-%d %H:%M:%S')
certificate expired server 127.0.0.1 "$(stamp '-30 days')" "$(stamp "$expired_end")"
certificate other-name other_name exams.other.test "$(stamp '-1 day')" "$(stamp '+7 days')"

# A second Mosquitto, the test broker's accounts, two TLS listeners.
expired_port=$(broker_free_port) && other_port=$(broker_free_port "$expired_port") ||
    e2e_fail "no free port"
cat >"$E2E_DIR/second.conf" <<EOF
per_listener_settings false
allow_anonymous false
password_file $BROKER_DIR/talvenor.passwd
user $(id -un)
log_dest file $E2E_DIR/second.log
listener $expired_port 127.0.0.1
certfile $certs/expired.crt
keyfile $certs/expired.key
listener $other_port 127.0.0.1
certfile $certs/other-name.crt
keyfile $certs/other-name.key
EOF
"$(broker_program)" -c "$E2E_DIR/second.conf" >"$E2E_DIR/second.out" 2>&1 &
E2E_PIDS+=($!)

# A server that speaks only TLS 1.1 (which OpenSSL 3 allows only at security level 0).
old_port=$(broker_free_port) || e2e_fail "no free port"
openssl s_server -quiet -accept "127.0.0.1:$old_port" -cert "$certs/exams.crt" -key "$certs/exams.key" \
    -tls1_1 -cipher 'DEFAULT@SECLEVEL=0' >"$E2E_DIR/old-tls.log" 2>&1 &
E2E_PIDS+=($!)

# Ports that never answer.
silent() {  # silent MODE: starts one, its port in SILENT_PORT, its log in $E2E_DIR/MODE.log
    python3 "$here/silent_port.py" "$1" >"$E2E_DIR/$1.log" 2>&1 &
    E2E_PIDS+=($!)
    local deadline=$((SECONDS + 10))
    until SILENT_PORT=$(head -n 1 "$E2E_DIR/$1.log" 2>/dev/null) && [ -n "$SILENT_PORT" ]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "silent_port.py $1 did not start"
        sleep 0.05
    done
}
silent full && full_port=$SILENT_PORT
silent mute && mute_port=$SILENT_PORT
refused_port=$(broker_free_port) || e2e_fail "no free port"

deadline=$((SECONDS + 10))
for port in "$expired_port" "$other_port" "$old_port"; do
    until ss -Hltn "sport = :$port" | grep -q .; do
        [ $SECONDS -lt $deadline ] || { cat "$E2E_DIR"/second.* "$E2E_DIR/old-tls.log"; e2e_fail "nothing listens on $port"; }
        sleep 0.05
    done
done

echo "not a certificate" >"$E2E_DIR/not-a-certificate.pem"
(umask 077 && echo "not the password" >"$E2E_DIR/wrong.pw")
room_password=$(broker_password_file room12)
expired_shown=$(date -d "$expired_end UTC" '+%Y-%m-%d %H:%M')

# Each row: what | --broker | --ca-file ("-" for none: the system's) | password file | the words
# the room must write. Every row must reach its words within 10 s of start.
rows=(
    "right settings|$BROKER_URL|$BROKER_CA_FILE|$room_password|exam link: connected"
    "unknown authority|$BROKER_URL|$BROKER_OTHER_CA_FILE|$room_password|the broker's certificate is signed by \"Talvenor test ca\", which is not the authority in $BROKER_OTHER_CA_FILE"
    "authority unknown to the system|$BROKER_URL|-|$room_password|the broker's certificate is signed by \"Talvenor test ca\", an authority this computer does not trust"
    "certificate for another name|mqtts://localhost:$other_port|$BROKER_CA_FILE|$room_password|the broker's certificate is for exams.other.test, not for localhost, the name this window connects to"
    "expired certificate|mqtts://localhost:$expired_port|$BROKER_CA_FILE|$room_password|the certificate of \"127.0.0.1\" expired on $expired_shown"
    "authorities' file without a certificate|$BROKER_URL|$E2E_DIR/not-a-certificate.pem|$room_password|$E2E_DIR/not-a-certificate.pem holds no certificate of an authority"
    "password refused|$BROKER_URL|$BROKER_CA_FILE|$E2E_DIR/wrong.pw|the broker refused the account \"room12\" and its password"
    "connection refused|mqtts://localhost:$refused_port|$BROKER_CA_FILE|$room_password|localhost port $refused_port refused the connection: is the broker running, and is this its port?"
    "TLS to the plain port|mqtts://127.0.0.1:$BROKER_PLAIN_PORT|$BROKER_CA_FILE|$room_password|127.0.0.1 port $BROKER_PLAIN_PORT closed the connection as TLS began: it looks like a plain MQTT port, not the broker's TLS port"
    "TLS 1.1 only|mqtts://localhost:$old_port|$BROKER_CA_FILE|$room_password|localhost port $old_port speaks only TLS older than version 1.2, which this program refuses"
    "packets dropped|mqtts://127.0.0.1:$full_port|$BROKER_CA_FILE|$room_password|127.0.0.1 port $full_port did not answer within 8 s"
    "connection taken, no TLS|mqtts://127.0.0.1:$mute_port|$BROKER_CA_FILE|$room_password|127.0.0.1 port $mute_port took the connection but did not begin TLS within 8 s"
)

for row in "${rows[@]}"; do
    IFS='|' read -r what url ca password words <<<"$row"
    trust=(--ca-file "$ca")
    [ "$ca" != - ] || trust=()
    : >"$E2E_DIR/program.log"
    started=$SECONDS
    "$PROGRAM" --follow hall-b --broker "$url" --user room12 --password-file "$password" "${trust[@]}" \
        >"$E2E_DIR/program.log" 2>&1 &
    pid=$!
    E2E_PIDS+=($pid)
    until grep -qF -- "$words" "$E2E_DIR/program.log"; do
        e2e_alive "$pid" || e2e_fail "$what: the room ended"
        [ $((SECONDS - started)) -le 10 ] || e2e_fail "$what: no \"$words\" within 10 s"
        sleep 0.1
    done
    e2e_log "$what, after $((SECONDS - started)) s: $(grep -F -- "$words" "$E2E_DIR/program.log" | head -n 1)"
    if [ "$what" = "connection taken, no TLS" ]; then
        # Gave up, and tries again after the back-off's first second.
        until [ "$(grep -c '^taken' "$E2E_DIR/mute.log")" -ge 2 ]; do
            [ $((SECONDS - started)) -le 15 ] || e2e_fail "$what: no second attempt within 15 s: $(cat "$E2E_DIR/mute.log")"
            sleep 0.1
        done
        e2e_log "$what: attempts at $(grep '^taken' "$E2E_DIR/mute.log" | cut -d' ' -f2 | paste -sd' ') s"
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null
done

# A broker that hangs once the room is connected, as when its cable is
# pulled: the room's keep-alive gives up within two of its 10 s periods.
"$PROGRAM" --follow hall-b --broker "$BROKER_URL" --user room12 --password-file "$room_password" \
    --ca-file "$BROKER_CA_FILE" >"$E2E_DIR/program.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
deadline=$((SECONDS + 10))
until grep -q "exam link: connected" "$E2E_DIR/program.log"; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the room did not connect"
    sleep 0.1
done
broker_freeze
frozen=$SECONDS
until grep -q "exam link: the broker stopped answering" "$E2E_DIR/program.log"; do
    [ $((SECONDS - frozen)) -le 30 ] || { broker_thaw; e2e_fail "no \"the broker stopped answering\" within 30 s"; }
    sleep 0.2
done
broker_thaw
e2e_log "a hung broker, after $((SECONDS - frozen)) s: the broker stopped answering"
e2e_log "passed"
