#pragma once

// The exam link over a transport: checks and numbers the states, keeps the
// room's status on the broker, measures the clock offset to the lead, and
// answers the rooms' offset probes when it is the lead. Bad messages are
// dropped here with one log line each.
//
// Every office has an id of its own, new at each start. A room follows the
// office that sent the newest state: a state from another office (the PC
// replaced, the program restarted) is taken whatever its sequence, and the
// room measures the new office's clock at once. A new office that finds an
// exam running does not trust its own clock with the end: it asks the rooms,
// which keep the exam's end, where that end lies on its clock, and takes
// their word only as takeover_vote.h allows.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "clock_offset.h"
#include "exam_link.h"
#include "link_rules.h"
#include "link_timer.h"
#include "transport.h"

namespace exam_link {

class Session : public ExamLink {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;  // UTC ms

    Session(LinkOptions options, std::unique_ptr<Transport> transport, Clock clock,
            QString version, TimerFactory timers = qtLinkTimer, QObject* parent = nullptr);
    ~Session() override;

    // The topics to subscribe to and the last will, for the transport's set-up.
    static QStringList subscriptions(const LinkOptions& options);
    static QByteArray offlineStatus(const LinkOptions& options, const QString& version);

    // The lead's answer to a room's probe, with its own clock readings and
    // its id; pure.
    static std::optional<Reply> answerProbe(const QString& exam, const QString& topic,
                                            const QByteArray& payload, qint64 arrivedMs,
                                            qint64 nowMs, qint64 lead);

    void start();

    Role role() const override { return m_options.role; }
    QString exam() const override { return m_options.exam; }
    QString room() const override { return m_options.user; }
    void publishState(ExamState state) override;
    void reportShown(const QString& shows) override;
    double offsetMs() const override;
    bool isUp() const override { return m_up; }

    // A round of probes: this many, this far apart, every 15 s on average
    // (two clocks 200 ppm apart drift 3 ms in that time); every few seconds
    // while no probe has been answered (the office not there yet). Each
    // interval is drawn from 10 to 20 s: rooms that all came back with the
    // broker would otherwise probe together for the rest of the exam, each
    // round queueing behind hundreds of others. The room page probes by the
    // same rules (link_rules.h).
    static constexpr int probesPerRound = link_rules::probes::perRound;
    static constexpr int probeSpacingMs = link_rules::probes::spacingMs;
    static constexpr int roundIntervalMs = link_rules::probes::roundIntervalMs;
    static constexpr int roundSpreadMs = link_rules::probes::roundSpreadMs;
    static constexpr int unansweredRoundIntervalMs = link_rules::probes::unansweredRoundIntervalMs;
    // How long a lead listens after its first connection before it publishes.
    static constexpr int settleMs = 1000;
    // How long a room holds the office's running exam while it waits for its
    // first clock offset: an office that answers shows the right second
    // straight away; one that is not there leaves the room on its own clock.
    static constexpr int offsetWaitMs = link_rules::probes::offsetWaitMs;
    // How long a new office that found a running exam collects the rooms'
    // word on its end before it goes on with what it has.
    static constexpr int takeoverWaitMs = 2000;
    // The answers an account's screens may give a take-over: more are
    // ignored, so a room that makes up screens costs nothing.
    static constexpr int maxAnswersPerAccount = 8;
    // An answer later than this after its probe counts for nothing.
    static constexpr int probeTimeoutMs = link_rules::probes::timeoutMs;

    // This office's id in its states and answers; 0 for a room.
    qint64 leadId() const { return m_leadId; }

private:
    void onConnection(bool up, const QString& detail, bool needsIt);
    void onMessage(const QString& topic, const QByteArray& payload, qint64 arrivedMs);
    void onState(const QByteArray& payload);
    void onAnswer(const QByteArray& payload, qint64 arrivedMs);
    void onRoomStatus(const RoomStatus& status);
    void startProbeRound();
    void sendProbe();
    void publishStatus();
    void releaseWaitingState();
    void followLead(const ExamState& state);
    void beginTakeover(const ExamState& state);
    void finishTakeover();
    void sendState(const ExamState& state);
    std::optional<ExamState> endOnOtherLead() const;

    LinkOptions m_options;
    std::unique_ptr<Transport> m_transport;
    Clock m_clock;
    QString m_version;
    bool m_up = false;
    const qint64 m_leadId;
    qint64 m_lastSequence = 0;
    std::optional<qint64> m_stateLead;   // the office of the last state taken
    std::optional<ExamState> m_published;  // the lead's last state, sent again on reconnection
    std::optional<ExamState> m_held;       // a lead's state from before it heard the broker
    bool m_heardBroker = false;
    std::unique_ptr<LinkTimer> m_settling;
    QString m_shows;
    // The clock of the office whose state the room shows, and of another
    // office that answers (one that has taken over, or is about to).
    ClockOffsetEstimator m_offset;
    std::optional<qint64> m_offsetLead;
    ClockOffsetEstimator m_otherOffset;
    qint64 m_otherLead = 0;
    std::optional<ExamState> m_followed;  // a room's running state, for the end it reports
    // Probes sent and not yet answered, by their unpredictable ids: only an
    // answer to one of them counts, once.
    std::map<qint64, qint64> m_pendingProbes;  // id -> t1
    int m_probesLeft = 0;
    std::unique_ptr<LinkTimer> m_probeTimer;
    std::unique_ptr<LinkTimer> m_roundTimer;
    std::optional<ExamState> m_waiting;  // a room's state that needs the offset to be shown
    std::unique_ptr<LinkTimer> m_offsetWait;
    bool m_offsetWaitOver = false;
    // A new office's takeover of a running exam: the state found, the ends
    // the rooms report on this office's clock, by account, and the accounts
    // heard following an office's run before the take-over (account -> office).
    std::optional<ExamState> m_takeover;
    std::map<QString, std::vector<qint64>> m_reportedEnds;
    std::map<QString, qint64> m_followers;
    std::unique_ptr<LinkTimer> m_takeoverWait;
};

}  // namespace exam_link
