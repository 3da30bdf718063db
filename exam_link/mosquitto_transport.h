#pragma once

// The broker connection through libmosquitto. The library (and with it
// libssl) is loaded from disk when the first connection is made, never by a
// single timer: its functions are looked up once, like the sound library's.

#include <QString>
#include <QStringList>
#include <memory>

#include "link_options.h"
#include "state_message.h"
#include "transport.h"

namespace exam_link {

class MosquittoTransport : public Transport {
    Q_OBJECT
public:
    struct Setup {
        LinkOptions options;
        QStringList subscriptions;
        QString willTopic;
        QByteArray willPayload;
        // Without a --ca-file: the authorities the system trusts, as a file
        // or a folder, or why there are none.
        QString trustedFile;
        QString trustedFolder;
        QString trustedProblem;
    };

    explicit MosquittoTransport(Setup setup, QObject* parent = nullptr);
    ~MosquittoTransport() override;

    void start() override;
    void publish(const QString& topic, const QByteArray& payload, bool retained) override;

    // Topics held for the window at most; beyond, new topics are dropped
    // until the window has taken what is waiting.
    static constexpr std::size_t maxWaitingTopics = 256;

    // The largest packet the broker may send this client, told in the
    // connection's request (MQTT 5's Maximum Packet Size): a message that
    // may be valid, its topic and the packet's own fields. The broker drops
    // a larger one for this client, so a room's 30 MB message never reaches
    // the office's memory.
    static constexpr int packetOverheadBytes = 1024;
    static constexpr int maxPacketBytes = int(maxMessageBytes) + packetOverheadBytes;

    // A connection attempt, from the first packet to the broker's welcome,
    // gives up after this long and is tried again after the back-off.
    static constexpr int attemptSeconds = 8;

private:
    struct Worker;
    void deliverWaiting();

    Setup m_setup;
    std::unique_ptr<Worker> m_worker;
};

}  // namespace exam_link
