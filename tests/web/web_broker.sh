# The exam tests' broker (tests/exam/broker.sh) with one listener more for
# the room page: MQTT over WebSocket with TLS, on a loopback port of its own,
# with the same certificate, accounts and ACL; and one plain WebSocket
# listener that serves the page's folder (web/) over http with Mosquitto's
# http_dir. Sourced (bash) after or
# instead of broker.sh; a broker already started by broker.sh gains the
# listener at its next start (web_broker_restart).
#
#   WEB_BROKER_PORT   the WebSocket listener's port, kept across restarts
#   WEB_BROKER_URL    wss://127.0.0.1:WEB_BROKER_PORT (the certificate names the address)
#   WEB_PAGE_URL      http://127.0.0.1:PORT/, where the broker serves the page

source "$(dirname "${BASH_SOURCE[0]}")/../exam/broker.sh"

# broker.sh's configuration, then the WebSocket listener. The per-listener
# settings are off there, so the accounts and the ACL are those of every listener.
eval "broker_write_exam_config() $(declare -f broker_write_config | tail -n +2)"
broker_write_config() {
    broker_write_exam_config
    while [ -z "${WEB_BROKER_PORT:-}" ] || [ "$WEB_BROKER_PORT" = "$BROKER_PLAIN_PORT" ]; do
        WEB_BROKER_PORT=$(broker_free_port "$BROKER_PORT") || return 1
    done
    while [ -z "${WEB_PAGE_PORT:-}" ] || [ "$WEB_PAGE_PORT" = "$BROKER_PLAIN_PORT" ] ||
        [ "$WEB_PAGE_PORT" = "$WEB_BROKER_PORT" ]; do
        WEB_PAGE_PORT=$(broker_free_port "$BROKER_PORT") || return 1
    done
    WEB_BROKER_URL=wss://127.0.0.1:$WEB_BROKER_PORT
    WEB_PAGE_URL=http://127.0.0.1:$WEB_PAGE_PORT/
    export WEB_BROKER_PORT WEB_BROKER_URL WEB_PAGE_PORT WEB_PAGE_URL
    # Mosquitto 2.0.11 binds a WebSocket listener to every address whatever
    # address it is given; given the loopback interface's name, it binds to
    # that interface's address only.
    cat >>"$BROKER_DIR/mosquitto.conf" <<CONF

listener $WEB_BROKER_PORT lo
protocol websockets
certfile $BROKER_DIR/certs/exams.crt
keyfile $BROKER_DIR/certs/exams.key

# http_dir answers HTTP/1.1 only, and on a TLS listener a browser asks for
# HTTP/2 and gets nothing: the page is served over plain http.
listener $WEB_PAGE_PORT lo
protocol websockets
http_dir $(cd "$(dirname "${BASH_SOURCE[0]}")/../../web" && pwd)
CONF
}

# The broker started again with the WebSocket listener.
web_broker_restart() {
    broker_stop
    broker_start
}

# The base64 SHA-256 of the broker certificate's public key: the one
# certificate Chromium accepts beyond its own trust store
# (--ignore-certificate-errors-spki-list), checked for everything else.
web_broker_spki() {
    openssl x509 -in "$BROKER_DIR/certs/exams.crt" -noout -pubkey |
        openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | base64
}
