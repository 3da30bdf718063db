#pragma once

// The exam link over a transport: checks and numbers the states, keeps the
// room's status on the broker, measures the clock offset to the lead, and
// answers the rooms' offset probes when it is the lead. Bad messages are
// dropped here with one log line each.

#include <QTimer>
#include <functional>
#include <memory>

#include "clock_offset.h"
#include "exam_link.h"
#include "transport.h"

namespace exam_link {

class Session : public ExamLink {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;  // UTC ms

    Session(LinkOptions options, std::unique_ptr<Transport> transport, Clock clock,
            QString version, QObject* parent = nullptr);
    ~Session() override;

    // The topics to subscribe to and the last will, for the transport's set-up.
    static QStringList subscriptions(const LinkOptions& options);
    static QByteArray offlineStatus(const LinkOptions& options, const QString& version);

    // The lead's answer to a room's probe, with its own clock readings; pure.
    static std::optional<Reply> answerProbe(const QString& exam, const QString& topic,
                                            const QByteArray& payload, qint64 arrivedMs,
                                            qint64 nowMs);

    void start();

    Role role() const override { return m_options.role; }
    QString exam() const override { return m_options.exam; }
    QString room() const override { return m_options.user; }
    void publishState(ExamState state) override;
    void reportShown(const QString& shows) override;
    double offsetMs() const override;
    bool isUp() const override { return m_up; }

    // A round of probes: this many, this far apart, every minute; every few
    // seconds while no probe has been answered (the office not there yet).
    static constexpr int probesPerRound = 5;
    static constexpr int probeSpacingMs = 200;
    static constexpr int roundIntervalMs = 60000;
    static constexpr int unansweredRoundIntervalMs = 5000;
    // How long a lead listens after its first connection before it publishes.
    static constexpr int settleMs = 1000;
    // How long a room holds the office's running exam while it waits for its
    // first clock offset: an office that answers shows the right second
    // straight away; one that is not there leaves the room on its own clock.
    static constexpr int offsetWaitMs = 1000;

private:
    void onConnection(bool up, const QString& detail);
    void onMessage(const QString& topic, const QByteArray& payload, qint64 arrivedMs);
    void onState(const QByteArray& payload);
    void onAnswer(const QByteArray& payload, qint64 arrivedMs);
    void startProbeRound();
    void sendProbe();
    void publishStatus();
    void releaseWaitingState();

    LinkOptions m_options;
    std::unique_ptr<Transport> m_transport;
    Clock m_clock;
    QString m_version;
    bool m_up = false;
    qint64 m_lastSequence = 0;
    std::optional<ExamState> m_published;  // the lead's last state, sent again on reconnection
    std::optional<ExamState> m_held;       // a lead's state from before it heard the broker
    bool m_heardBroker = false;
    QTimer m_settling;
    QString m_shows;
    ClockOffsetEstimator m_offset;
    qint64 m_probeId = 0;
    int m_probesLeft = 0;
    QTimer m_probeTimer;
    QTimer m_roundTimer;
    std::optional<ExamState> m_waiting;  // a room's state that needs the offset to be shown
    QTimer m_offsetWait;
    bool m_offsetWaitOver = false;
};

}  // namespace exam_link
