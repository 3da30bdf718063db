#include "session.h"

#include <QDebug>
#include <cmath>
#include <utility>

#include "topics.h"

namespace exam_link {

namespace {

void logIgnored(const char* what, const QString& topic, const QString& reason)
{
    qWarning().noquote() << "exam link: ignored" << what << "on" << topic.left(200) << "-"
                         << reason;
}

}  // namespace

Session::Session(LinkOptions options, std::unique_ptr<Transport> transport, Clock clock,
                 QString version, QObject* parent)
    : ExamLink(parent), m_options(std::move(options)), m_transport(std::move(transport)),
      m_clock(std::move(clock)), m_version(std::move(version))
{
    connect(m_transport.get(), &Transport::connectionChanged, this, &Session::onConnection);
    connect(m_transport.get(), &Transport::messageArrived, this, &Session::onMessage);
    if (m_options.role == Role::Lead) {
        const QString exam = m_options.exam;
        const Clock clockCopy = m_clock;
        m_transport->setAnswerer([exam, clockCopy](const QString& topic, const QByteArray& payload,
                                                   qint64 arrivedMs) {
            return answerProbe(exam, topic, payload, arrivedMs, clockCopy());
        });
    }
    // The broker sends the retained state right after the subscription.
    m_settling.setSingleShot(true);
    m_settling.setInterval(settleMs);
    connect(&m_settling, &QTimer::timeout, this, [this] {
        m_heardBroker = true;
        if (std::optional<ExamState> held = std::exchange(m_held, std::nullopt))
            publishState(*held);
    });
    m_offsetWait.setSingleShot(true);
    m_offsetWait.setInterval(offsetWaitMs);
    connect(&m_offsetWait, &QTimer::timeout, this, [this] {
        m_offsetWaitOver = true;
        releaseWaitingState();
    });
    m_probeTimer.setInterval(probeSpacingMs);
    connect(&m_probeTimer, &QTimer::timeout, this, &Session::sendProbe);
    connect(&m_roundTimer, &QTimer::timeout, this, [this] {
        startProbeRound();
        publishStatus();
    });
}

Session::~Session()
{
    // A window closed in order says so itself: the broker sends the last
    // will only for a connection that breaks.
    if (m_up)
        m_transport->publish(topics::status(m_options.exam, m_options.user, m_options.screen),
                             offlineStatus(m_options, m_version), true);
}

QStringList Session::subscriptions(const LinkOptions& options)
{
    const QString exam = options.exam;
    if (options.role == Role::Lead)
        return {topics::state(exam), topics::status(exam, QStringLiteral("+"), QStringLiteral("+")),
                topics::probe(exam, QStringLiteral("+"))};
    return {topics::state(exam), topics::answer(exam, options.user)};
}

QByteArray Session::offlineStatus(const LinkOptions& options, const QString& version)
{
    RoomStatus status;
    status.room = options.user;
    status.online = false;
    status.version = version;
    return encodeStatus(status);
}

std::optional<Reply> Session::answerProbe(const QString& exam, const QString& topic,
                                          const QByteArray& payload, qint64 arrivedMs,
                                          qint64 nowMs)
{
    const QString room = topics::roomOf(topic, exam, "ping");
    if (room.isEmpty())
        return std::nullopt;
    Decoded<ClockProbe> probe = decodeProbe(payload, false);
    if (!probe.value) {
        logIgnored("offset probe", topic, probe.reason);
        return std::nullopt;
    }
    probe.value->receivedMs = arrivedMs;
    probe.value->repliedMs = nowMs;
    return Reply{topics::answer(exam, room), encodeProbe(*probe.value, true)};
}

void Session::start()
{
    m_transport->start();
}

void Session::publishState(ExamState state)
{
    state.sentAtMs = m_clock();
    // Until the broker has been heard, a lead does not know whether an exam
    // is already running: a lead restarted with --start after a crash must
    // take that exam over, not start a new one over it.
    if (!m_heardBroker) {
        m_held = state;
        return;
    }
    // A restarted lead numbers on from its clock, so its first message is
    // newer than the last one of the lead before it.
    state.sequence = std::max(m_lastSequence + 1, state.sentAtMs);
    m_lastSequence = state.sequence;
    m_published = state;
    if (m_up)
        m_transport->publish(topics::state(m_options.exam), encodeState(state), true);
}

void Session::reportShown(const QString& shows)
{
    if (shows == m_shows)
        return;
    m_shows = shows;
    publishStatus();
}

double Session::offsetMs() const
{
    const std::optional<OffsetEstimate> estimate = m_offset.estimate();
    return estimate ? estimate->offsetMs : 0.0;
}

void Session::onConnection(bool up, const QString& detail)
{
    m_up = up;
    if (up && !m_heardBroker && !m_settling.isActive())
        m_settling.start();
    if (up) {
        // A lead that was cut off publishes where its run stands now.
        if (m_options.role == Role::Lead && m_published)
            m_transport->publish(topics::state(m_options.exam), encodeState(*m_published), true);
        publishStatus();
        if (m_options.role == Role::Follow)
            startProbeRound();
    } else {
        m_probeTimer.stop();
        m_roundTimer.stop();
    }
    emit linkChanged(up, detail);
}

void Session::onMessage(const QString& topic, const QByteArray& payload, qint64 arrivedMs)
{
    const QString exam = m_options.exam;
    if (topic == topics::state(exam)) {
        onState(payload);
    } else if (m_options.role == Role::Follow && topic == topics::answer(exam, m_options.user)) {
        onAnswer(payload, arrivedMs);
    } else if (m_options.role == Role::Lead) {
        const topics::StatusPlace place = topics::statusOf(topic, exam);
        if (place.room.isEmpty() || place.room == m_options.user)
            return;
        Decoded<RoomStatus> status = decodeStatus(payload);
        if (!status.value)
            return logIgnored("room status", topic, status.reason);
        // The topic, guarded by the broker's ACL, names the room; the payload may not.
        status.value->room = place.room;
        status.value->screen = place.screen;
        emit roomStatusArrived(*status.value, m_clock());
    }
}

void Session::onState(const QByteArray& payload)
{
    const qint64 now = m_clock() + std::llround(offsetMs());
    const Decoded<ExamState> state = decodeState(payload, now);
    if (!state.value)
        return logIgnored("state", topics::state(m_options.exam), state.reason);
    if (state.value->sequence <= m_lastSequence) {
        // The lead hears its own messages back: not worth a line.
        if (state.value->sequence < m_lastSequence)
            logIgnored("state", topics::state(m_options.exam),
                       QStringLiteral("sequence %1 older than %2")
                           .arg(state.value->sequence)
                           .arg(m_lastSequence));
        return;
    }
    m_lastSequence = state.value->sequence;
    const bool roomWithoutOffset = m_options.role == Role::Follow && !m_offset.estimate();
    // A room that came before the office had its probes unanswered: a state
    // from the office is the sign to ask again now rather than show its own
    // clock's second until the next round.
    if (roomWithoutOffset && m_up && !m_probeTimer.isActive())
        startProbeRound();
    if (m_options.role == Role::Lead) {
        m_published = state.value;
        m_held.reset();  // the window takes the exam over instead
    }
    // A running exam read on a clock that may be seconds off from the office's
    // would show a wrong second, and a boundary crossed on the way to the
    // right one would sound. A room waits for its first offset, briefly.
    const bool needsOffset =
        state.value->phase == ExamPhase::Running || state.value->phase == ExamPhase::Ended;
    if (roomWithoutOffset && needsOffset && !m_offsetWaitOver) {
        m_waiting = state.value;
        if (!m_offsetWait.isActive())
            m_offsetWait.start();
        return;
    }
    m_waiting.reset();
    emit stateArrived(*state.value);
}

void Session::releaseWaitingState()
{
    m_offsetWait.stop();
    if (std::optional<ExamState> waiting = std::exchange(m_waiting, std::nullopt))
        emit stateArrived(*waiting);
}

void Session::onAnswer(const QByteArray& payload, qint64 arrivedMs)
{
    const Decoded<ClockProbe> probe = decodeProbe(payload, true);
    if (!probe.value)
        return logIgnored("offset answer", topics::answer(m_options.exam, m_options.user),
                          probe.reason);
    const double before = offsetMs();
    const bool hadEstimate = m_offset.estimate().has_value();
    if (!m_offset.addSample(probe.value->requestMs, probe.value->receivedMs,
                            probe.value->repliedMs, arrivedMs))
        return;
    if (!hadEstimate)
        releaseWaitingState();
    if (!hadEstimate || offsetMs() != before) {
        publishStatus();
        emit offsetChanged(offsetMs());
    }
}

void Session::startProbeRound()
{
    m_probesLeft = probesPerRound;
    m_probeTimer.start();
    sendProbe();  // the first at once: a room that just joined waits for its answer
    m_roundTimer.start(m_offset.estimate() ? roundIntervalMs : unansweredRoundIntervalMs);
}

void Session::sendProbe()
{
    if (--m_probesLeft <= 0)
        m_probeTimer.stop();
    if (!m_up)
        return;
    ClockProbe probe;
    probe.id = ++m_probeId;
    probe.requestMs = m_clock();
    m_transport->publish(topics::probe(m_options.exam, m_options.user), encodeProbe(probe, false),
                         false);
}

void Session::publishStatus()
{
    if (!m_up)
        return;
    RoomStatus status;
    status.room = m_options.user;
    status.online = true;
    status.shows = m_shows;
    const std::optional<OffsetEstimate> estimate = m_offset.estimate();
    status.offsetMs = estimate ? estimate->offsetMs : 0;
    status.roundTripMs = estimate ? estimate->roundTripMs : -1;
    status.version = m_version;
    status.sentAtMs = m_clock();
    m_transport->publish(topics::status(m_options.exam, m_options.user, m_options.screen), encodeStatus(status), true);
}

}  // namespace exam_link
