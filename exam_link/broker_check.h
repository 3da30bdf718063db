#pragma once

// The link's look at the broker before each connection attempt: a TCP
// connection, and for mqtts:// a TLS handshake with the very context
// libmosquitto then uses, each within a time limit, closed in order
// (the broker logs a client that came and went, nothing worse).
//
// Why not let libmosquitto find out alone: its connect() blocks for minutes
// on a host that drops packets, and its non-blocking one hides a refused
// connection; both sum up every TLS fault as "A TLS error occurred.". This
// check gives up in seconds and says which fault it met.

#include <QString>

#include "tcp_socket.h"

namespace exam_link {

class TlsContext;

struct BrokerCheck {
    QString host;
    int port = 0;
    TlsContext* tls = nullptr;  // null for plain mqtt://
    tcp::Deadline deadline;
    int seconds = 0;            // the limit, as the messages name it
    tcp::Stopping stopping;
};

// Empty when the broker answered (and its TLS is sound); else why not, in one
// line, with `needsIt` set when the fault is the TLS set-up's or the broker's
// certificate, not the network's. Also empty when `stopping` ended it.
QString checkBroker(const BrokerCheck& check, bool& needsIt);

}  // namespace exam_link
