#include "session.h"

#include <QDebug>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "takeover_vote.h"
#include "topics.h"

namespace exam_link {

namespace {

void logIgnored(const char* what, const QString& topic, const QString& reason)
{
    qWarning().noquote() << "exam link: ignored" << what << "on" << topic.left(200) << "-"
                         << reason;
}

// Random, from the system's generator, and exact in a JSON number.
qint64 randomId()
{
    return static_cast<qint64>(QRandomGenerator::system()->generate64() & maxExactInteger) | 1;
}

}  // namespace

Session::Session(LinkOptions options, std::unique_ptr<Transport> transport, Clock clock,
                 QString version, TimerFactory timers, QObject* parent)
    : ExamLink(parent), m_options(std::move(options)), m_transport(std::move(transport)),
      m_clock(std::move(clock)), m_version(std::move(version)),
      m_leadId(m_options.role == Role::Lead ? randomId() : 0)
{
    connect(m_transport.get(), &Transport::connectionChanged, this, &Session::onConnection);
    connect(m_transport.get(), &Transport::messageArrived, this, &Session::onMessage);
    if (m_options.role == Role::Lead) {
        const QString exam = m_options.exam;
        const Clock clockCopy = m_clock;
        const qint64 lead = m_leadId;
        m_transport->setAnswerer([exam, clockCopy, lead](const QString& topic,
                                                         const QByteArray& payload,
                                                         qint64 arrivedMs) {
            return answerProbe(exam, topic, payload, arrivedMs, clockCopy(), lead);
        });
    }
    // The broker sends the retained state right after the subscription.
    m_settling = timers(
        [this] {
            m_heardBroker = true;
            if (std::optional<ExamState> held = std::exchange(m_held, std::nullopt))
                publishState(*held);
        },
        true);
    m_offsetWait = timers(
        [this] {
            m_offsetWaitOver = true;
            releaseWaitingState();
        },
        true);
    m_takeoverWait = timers([this] { finishTakeover(); }, true);
    m_probeTimer = timers([this] { sendProbe(); }, false);
    m_roundTimer = timers(
        [this] {
            startProbeRound();
            publishStatus();
        },
        false);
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
                                          qint64 nowMs, qint64 lead)
{
    const QString room = topics::roomOf(topic, exam, link_rules::topics::probe);
    if (room.isEmpty())
        return std::nullopt;
    Decoded<ClockProbe> probe = decodeProbe(payload, false);
    if (!probe.value) {
        logIgnored("offset probe", topic, probe.reason);
        return std::nullopt;
    }
    probe.value->receivedMs = arrivedMs;
    probe.value->repliedMs = nowMs;
    probe.value->lead = lead;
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
    // The window acts: a takeover still collecting the rooms' word is over.
    m_takeover.reset();
    m_takeoverWait->stop();
    sendState(state);
}

void Session::sendState(const ExamState& given)
{
    ExamState state = given;
    state.lead = m_leadId;
    // Numbered on from the newest state heard, the previous office's too, so
    // a room of an older version, which compares numbers only, takes it; past
    // what a message carries exactly the numbering starts again, and the
    // rooms take it for the new office it is.
    state.sequence = m_lastSequence < maxExactInteger ? m_lastSequence + 1 : 1;
    m_lastSequence = state.sequence;
    m_stateLead = m_leadId;
    if (!state.takeover)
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

void Session::onConnection(bool up, const QString& detail, bool needsIt)
{
    m_up = up;
    if (up && !m_heardBroker && !m_settling->isActive())
        m_settling->start(settleMs);
    if (up) {
        // A lead that was cut off publishes where its run stands now.
        if (m_options.role == Role::Lead && m_published)
            m_transport->publish(topics::state(m_options.exam), encodeState(*m_published), true);
        publishStatus();
        if (m_options.role == Role::Follow)
            startProbeRound();
    } else {
        m_probeTimer->stop();
        m_roundTimer->stop();
    }
    emit linkChanged(up, detail, needsIt);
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
        onRoomStatus(*status.value);
        emit roomStatusArrived(*status.value, m_clock());
    }
}

void Session::onRoomStatus(const RoomStatus& status)
{
    if (!status.online || status.endsAtMs == 0 || status.lead == 0)
        return;
    if (status.lead != m_leadId) {
        // Following another office's run: retained from before this office
        // started, or heard before it asked. Later words do not make a voter.
        if (!m_takeover || !m_heardBroker)
            m_followers[status.room] = status.lead;
        return;
    }
    if (!m_takeover)
        return;
    std::vector<qint64>& ends = m_reportedEnds[status.room];
    if (ends.size() < maxAnswersPerAccount)
        ends.push_back(status.endsAtMs);
}

void Session::onState(const QByteArray& payload)
{
    const Decoded<ExamState> decoded = decodeState(payload);
    if (!decoded.value)
        return logIgnored("state", topics::state(m_options.exam), decoded.reason);
    const ExamState& state = *decoded.value;
    if (m_options.role == Role::Lead && state.lead == m_leadId)
        return;  // its own, heard back
    const bool sameLead = m_stateLead && *m_stateLead == state.lead;
    if (sameLead && state.sequence <= m_lastSequence) {
        // Heard again after a reconnection: not worth a line.
        if (state.sequence < m_lastSequence)
            logIgnored("state", topics::state(m_options.exam),
                       QStringLiteral("sequence %1 older than %2")
                           .arg(state.sequence)
                           .arg(m_lastSequence));
        return;
    }
    m_lastSequence = state.sequence;
    m_stateLead = state.lead;
    if (m_options.role == Role::Lead) {
        m_held.reset();  // the window takes the exam over instead
        // Found running at start: taken over. Later, another office's word
        // is followed as it stands (two offices should not run one exam).
        if (state.phase == ExamPhase::Running && !state.takeover && !m_published)
            return beginTakeover(state);
        m_published = state;
        m_published->takeover = false;
        emit stateArrived(*m_published);
        return;
    }
    followLead(state);
}

void Session::followLead(const ExamState& state)
{
    if (state.takeover && m_followed) {
        // A new office asks where the end lies on its clock: the room keeps
        // the end it counts to and measures the new office's clock now.
        if (m_up && !m_probeTimer->isActive())
            startProbeRound();
        return;
    }
    if (!m_offsetLead || *m_offsetLead != state.lead) {
        // Another office: its clock is not the one measured so far.
        if (m_otherLead == state.lead && m_otherOffset.estimate()) {
            m_offset = m_otherOffset;
        } else {
            m_offset.reset();
            m_offsetWaitOver = false;
        }
        m_offsetLead = state.lead;
        m_otherOffset.reset();
        m_otherLead = 0;
    }
    const bool withoutOffset = !m_offset.estimate();
    // A room that came before the office, or that follows a new one, asks
    // for the clock now rather than show its own clock's second.
    if (withoutOffset && m_up && !m_probeTimer->isActive())
        startProbeRound();
    m_followed = state.phase == ExamPhase::Running ? std::optional(state) : std::nullopt;
    // A running exam read on a clock that may be off from the office's by
    // any amount would show a wrong second, and a boundary crossed on the way
    // to the right one would sound. A room waits for its offset.
    if (state.phase == ExamPhase::Running && withoutOffset) {
        m_waiting = state;
        if (!m_offsetWaitOver && !m_offsetWait->isActive())
            m_offsetWait->start(offsetWaitMs);
        if (m_offsetWaitOver)
            releaseWaitingState();
        return;
    }
    m_waiting.reset();
    m_offsetWait->stop();
    emit stateArrived(state);
}

void Session::releaseWaitingState()
{
    if (!m_waiting)
        return;
    // Without an answer the office is not there: the run is shown on this
    // room's own clock, but only where that clock puts it inside the run as
    // set. A clock that is far off keeps the room waiting for the office.
    if (!m_offset.estimate()) {
        const qint64 left = m_waiting->endsAtMs - m_clock();
        if (left < -endSlackMs || left > m_waiting->minutes * 60'000LL + endSlackMs)
            return;
    }
    m_offsetWait->stop();
    emit stateArrived(*std::exchange(m_waiting, std::nullopt));
}

void Session::beginTakeover(const ExamState& state)
{
    // The times are on the previous office's clock, which this PC's may not
    // match: the rooms are asked, and meanwhile nothing is shown or moved.
    m_takeover = state;
    m_reportedEnds.clear();
    ExamState ask = state;
    ask.takeover = true;
    sendState(ask);
    m_takeoverWait->start(takeoverWaitMs);
}

void Session::finishTakeover()
{
    if (!m_takeover)
        return;
    ExamState state = *std::exchange(m_takeover, std::nullopt);
    state.sentAtMs = m_clock();
    std::set<QString> followedBefore;
    for (const auto& [account, lead] : m_followers)
        if (lead == state.lead)
            followedBefore.insert(account);
    const TakeoverVerdict verdict =
        voteOnEnd(std::exchange(m_reportedEnds, {}), followedBefore, state.endsAtMs);
    if (verdict.endsAtMs) {
        qWarning().noquote() << "exam link: took the running exam over;" << verdict.agreeing << "of"
                             << verdict.voters << "room account(s) put its end"
                             << (*verdict.endsAtMs - state.endsAtMs) / 1000.0
                             << "s from where the previous office's clock had it on this PC's";
        state.endsAtMs = *verdict.endsAtMs;
    } else {
        qWarning().noquote() << "exam link: took the running exam over; its end is read on this "
                                "PC's clock, as"
                             << verdict.agreeing << "of" << verdict.voters
                             << "room account(s) that followed it agree (the rooms' median is"
                             << (verdict.differenceMs ? *verdict.differenceMs / 1000.0 : 0.0)
                             << "s from it)";
    }
    // Whatever this clock says, the run it sends is one a room can take.
    state.endsAtMs = std::clamp(state.endsAtMs, state.sentAtMs,
                                state.sentAtMs + state.minutes * 60'000LL);
    sendState(state);
    emit stateArrived(state);
    if (!verdict.endsAtMs)
        emit takeoverUnconfirmed(verdict);
}

void Session::onAnswer(const QByteArray& payload, qint64 arrivedMs)
{
    const QString topic = topics::answer(m_options.exam, m_options.user);
    const Decoded<ClockProbe> answer = decodeProbe(payload, true);
    if (!answer.value)
        return logIgnored("offset answer", topic, answer.reason);
    const ClockProbe& probe = *answer.value;
    // Only an answer to a probe of this window, not answered yet, in time,
    // with the time it was sent: anything else is someone else's (another
    // window of this room) or made up.
    const auto pending = m_pendingProbes.find(probe.id);
    if (pending == m_pendingProbes.end() || pending->second != probe.requestMs)
        return;
    m_pendingProbes.erase(pending);
    if (arrivedMs - probe.requestMs > probeTimeoutMs)
        return;
    if (m_offsetLead && *m_offsetLead != probe.lead) {
        // Another office answers: measured apart, for the end it will ask for.
        if (m_otherLead != probe.lead) {
            m_otherOffset.reset();
            m_otherLead = probe.lead;
        }
        const bool had = m_otherOffset.estimate().has_value();
        if (m_otherOffset.addSample(probe.requestMs, probe.receivedMs, probe.repliedMs, arrivedMs) &&
            !had && m_otherOffset.estimate())
            publishStatus();
        return;
    }
    m_offsetLead = probe.lead;
    const std::optional<OffsetEstimate> before = m_offset.estimate();
    if (!m_offset.addSample(probe.requestMs, probe.receivedMs, probe.repliedMs, arrivedMs))
        return logIgnored("offset answer", topic, QStringLiteral("offset or round trip out of bounds"));
    const std::optional<OffsetEstimate> after = m_offset.estimate();
    if (!after)
        return;
    if (!before)
        releaseWaitingState();
    if (!before || after->offsetMs != before->offsetMs) {
        publishStatus();
        emit offsetChanged(after->offsetMs);
    }
}

void Session::startProbeRound()
{
    m_probesLeft = probesPerRound;
    m_probeTimer->start(probeSpacingMs);
    sendProbe();  // the first at once: a room that just joined waits for its answer
    m_roundTimer->start(m_offset.estimate() ? roundIntervalMs - roundSpreadMs +
                                                  QRandomGenerator::global()->bounded(2 * roundSpreadMs + 1)
                                            : unansweredRoundIntervalMs);
}

void Session::sendProbe()
{
    if (--m_probesLeft <= 0)
        m_probeTimer->stop();
    if (!m_up)
        return;
    const qint64 now = m_clock();
    std::erase_if(m_pendingProbes, [now](const auto& probe) {
        return now - probe.second > probeTimeoutMs || now < probe.second;
    });
    ClockProbe probe;
    probe.id = randomId();
    probe.requestMs = now;
    m_pendingProbes[probe.id] = probe.requestMs;
    m_transport->publish(topics::probe(m_options.exam, m_options.user), encodeProbe(probe, false),
                         false);
}

// Where the exam's end lies on the clock of the office that answers the
// probes, as this room counts it: what a new office asks the rooms for.
std::optional<ExamState> Session::endOnOtherLead() const
{
    if (!m_followed || !m_offset.estimate())
        return std::nullopt;
    ExamState on = *m_followed;
    if (m_otherLead != 0 && m_otherOffset.estimate()) {
        on.lead = m_otherLead;
        on.endsAtMs += std::llround(m_otherOffset.estimate()->offsetMs - m_offset.estimate()->offsetMs);
    }
    return on;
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
    if (const std::optional<ExamState> end = endOnOtherLead()) {
        status.lead = end->lead;
        status.endsAtMs = end->endsAtMs;
    }
    status.version = m_version;
    status.sentAtMs = m_clock();
    m_transport->publish(topics::status(m_options.exam, m_options.user, m_options.screen),
                         encodeStatus(status), true);
}

}  // namespace exam_link
