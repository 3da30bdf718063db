#pragma once

// The broker connection as the session needs it: publish, and be told of
// messages and of the connection going up and down, always on the thread the
// transport object lives on. The broker client implements it; the session's
// tests drive a fake.

#include <QObject>
#include <functional>
#include <optional>

namespace exam_link {

struct Reply {
    QString topic;
    QByteArray payload;
};

class Transport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Connects, and keeps reconnecting with a growing delay until destroyed.
    virtual void start() = 0;
    virtual void publish(const QString& topic, const QByteArray& payload, bool retained) = 0;

    // Answers a message as soon as it arrives, on the connection's own thread,
    // before anything queues behind the window: the lead's clock readings in
    // an offset probe's answer are taken there. Set before start().
    using Answerer = std::function<std::optional<Reply>(const QString& topic,
                                                        const QByteArray& payload,
                                                        qint64 arrivedMs)>;
    void setAnswerer(Answerer answerer) { m_answerer = std::move(answerer); }

signals:
    // `needsIt`: down because the broker or this computer's set-up turns the
    // link away (a password, a certificate, TLS settings): trying again
    // alone will not mend it.
    void connectionChanged(bool up, const QString& detail, bool needsIt = false);
    // `arrivedMs`: this machine's UTC clock when the message came off the network.
    void messageArrived(const QString& topic, const QByteArray& payload, qint64 arrivedMs);

protected:
    Answerer m_answerer;
};

}  // namespace exam_link
