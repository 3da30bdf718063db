#pragma once

// The broker connection through libmosquitto. The library (and with it
// libssl) is loaded from disk when the first connection is made, never by a
// single timer: its functions are looked up once, like the sound library's.

#include <QMutex>
#include <QString>
#include <map>
#include <memory>

#include "link_options.h"
#include "transport.h"

namespace exam_link {

struct MosquittoApi;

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

    // Null with the reason when libmosquitto cannot be loaded.
    static const MosquittoApi* api(QString* error = nullptr);

    void start() override;
    void publish(const QString& topic, const QByteArray& payload, bool retained) override;

    // Topics held for the window at most; beyond, new topics are dropped
    // until the window has taken what is waiting.
    static constexpr std::size_t maxWaitingTopics = 256;

private:
    struct Worker;
    void deliverWaiting();

    Setup m_setup;
    std::unique_ptr<Worker> m_worker;
};

}  // namespace exam_link
