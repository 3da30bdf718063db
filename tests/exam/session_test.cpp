// The session between the window and the broker, over a fake transport: the
// lead's numbering, what a room accepts, the offset exchange end to end
// (lead's answerer to room's estimate), and republishing after a cut.

#include <QSignalSpy>
#include <QTest>

#include "session.h"
#include "topics.h"

using namespace exam_link;

namespace {

struct Published {
    QString topic;
    QByteArray payload;
    bool retained;
};

class FakeTransport final : public Transport {
public:
    std::vector<Published>* sent;
    explicit FakeTransport(std::vector<Published>* log) : sent(log) {}
    void start() override {}
    void publish(const QString& topic, const QByteArray& payload, bool retained) override
    {
        sent->push_back({topic, payload, retained});
    }
    void up() { emit connectionChanged(true, {}); }
    void down() { emit connectionChanged(false, QStringLiteral("connection lost")); }
    void arrive(const QString& topic, const QByteArray& payload, qint64 at)
    {
        emit messageArrived(topic, payload, at);
    }
    using Transport::m_answerer;
};

LinkOptions optionsFor(Role role, const char* user)
{
    LinkOptions options;
    options.role = role;
    options.exam = QStringLiteral("hall-b");
    options.user = QString::fromLatin1(user);
    return options;
}

struct Side {
    std::vector<Published> sent;
    FakeTransport* transport;
    qint64 clockMs;
    std::unique_ptr<Session> session;
    Side(Role role, const char* user, qint64 startMs) : clockMs(startMs)
    {
        auto owned = std::make_unique<FakeTransport>(&sent);
        transport = owned.get();
        session = std::make_unique<Session>(optionsFor(role, user), std::move(owned),
                                            [this] { return clockMs; }, QStringLiteral("1.0.0"));
    }
    std::vector<Published> sentTo(const QString& topic) const
    {
        std::vector<Published> found;
        for (const Published& p : sent)
            if (p.topic == topic)
                found.push_back(p);
        return found;
    }
};

constexpr qint64 t0 = 1'800'000'000'000;
const QString stateTopic = topics::state(QStringLiteral("hall-b"));

ExamState runEndingIn(qint64 ms, qint64 sequence, qint64 now)
{
    ExamState s;
    s.phase = ExamPhase::Running;
    s.minutes = 60;
    s.endsAtMs = now + ms;
    s.sequence = sequence;
    s.sentAtMs = now;
    return s;
}

// The lead at `leadAheadMs` answers the room's latest probe; each way takes 3 ms.
void answerLatestProbe(Side& room, qint64 leadAheadMs)
{
    const QString probeTopic = topics::probe(QStringLiteral("hall-b"), room.session->room());
    QTRY_VERIFY_WITH_TIMEOUT(!room.sentTo(probeTopic).empty(), 2000);
    const Published probe = room.sentTo(probeTopic).back();
    const qint64 leadNow = room.clockMs + leadAheadMs + 3;
    const std::optional<Reply> answer =
        Session::answerProbe(QStringLiteral("hall-b"), probe.topic, probe.payload, leadNow, leadNow);
    QVERIFY(answer);
    room.clockMs += 6;
    room.transport->arrive(answer->topic, answer->payload, room.clockMs);
}

}  // namespace

class SessionTest : public QObject {
    Q_OBJECT
private slots:
    void leadNumbersOnAndRepublishesAfterACut();
    void roomTakesOnlyNewerValidStates();
    void offsetThroughTheLeadsAnswer();
    void roomBeforeTheOfficeAsksAgainWhenTheOfficeSpeaks();
    void roomShowsARunOnlyWithItsOffsetOrAfterAShortWait();
    void restartedLeadTakesTheRunningExamOver();
    void leadStartingAtOnceWaitsForTheBrokersState();
};

void SessionTest::leadNumbersOnAndRepublishesAfterACut()
{
    Side lead(Role::Lead, "office", t0);
    lead.transport->up();
    QTest::qWait(Session::settleMs + 200);
    lead.session->publishState(runEndingIn(3'600'000, 0, t0));
    lead.session->publishState(runEndingIn(3'600'000, 0, t0));  // same millisecond
    auto states = lead.sentTo(stateTopic);
    QCOMPARE(states.size(), 2u);
    const qint64 first = decodeState(states[0].payload, t0).value->sequence;
    QCOMPARE(decodeState(states[1].payload, t0).value->sequence, first + 1);
    QVERIFY(states[0].retained);

    lead.transport->down();
    lead.clockMs += 20'000;
    ExamState pause;
    pause.phase = ExamPhase::Paused;
    pause.minutes = 60;
    pause.msLeft = 3'580'000;
    lead.session->publishState(pause);
    QCOMPARE(lead.sentTo(stateTopic).size(), 2u);  // nothing sent while cut off
    lead.transport->up();
    states = lead.sentTo(stateTopic);
    QCOMPARE(states.size(), 3u);
    const Decoded<ExamState> sentAfter = decodeState(states[2].payload, lead.clockMs);
    QVERIFY(sentAfter.value);
    QCOMPARE(sentAfter.value->phase, ExamPhase::Paused);
    QCOMPARE(sentAfter.value->msLeft, 3'580'000);
}

void SessionTest::roomTakesOnlyNewerValidStates()
{
    Side room(Role::Follow, "room12", t0);
    QSignalSpy heard(room.session.get(), &ExamLink::stateArrived);
    room.transport->up();
    answerLatestProbe(room, 0);
    room.transport->arrive(stateTopic, encodeState(runEndingIn(600'000, 50, t0)), t0);
    room.transport->arrive(stateTopic, encodeState(runEndingIn(500'000, 49, t0)), t0);
    room.transport->arrive(stateTopic, encodeState(runEndingIn(500'000, 50, t0)), t0);
    room.transport->arrive(stateTopic, "{not json", t0);
    room.transport->arrive(stateTopic, encodeState(runEndingIn(200 * 60'000, 99, t0)), t0);
    QCOMPARE(heard.size(), 1);
    QCOMPARE(heard[0][0].value<ExamState>().endsAtMs, t0 + 600'000);
    room.transport->arrive(stateTopic, encodeState(runEndingIn(400'000, 51, t0)), t0);
    QCOMPARE(heard.size(), 2);
    // The room says it is online, retained, on its own topic.
    const auto statuses = room.sentTo(topics::status(QStringLiteral("hall-b"), QStringLiteral("room12"), QStringLiteral("main")));
    QVERIFY(!statuses.empty());
    QVERIFY(statuses.back().retained);
    QVERIFY(decodeStatus(statuses.back().payload).value->online);
}

void SessionTest::offsetThroughTheLeadsAnswer()
{
    // The room's clock is 7 s behind the lead's; each way takes 3 ms.
    Side lead(Role::Lead, "office", t0 + 7000);
    Side room(Role::Follow, "room12", t0);
    QSignalSpy changed(room.session.get(), &ExamLink::offsetChanged);
    room.transport->up();
    QTRY_VERIFY_WITH_TIMEOUT(!room.sentTo(topics::probe(QStringLiteral("hall-b"), QStringLiteral("room12"))).empty(), 2000);
    const Published probe =
        room.sentTo(topics::probe(QStringLiteral("hall-b"), QStringLiteral("room12"))).front();
    QVERIFY(!probe.retained);
    lead.clockMs = t0 + 7003;  // the lead answers at once
    const std::optional<Reply> answer =
        lead.transport->m_answerer(probe.topic, probe.payload, t0 + 7003);
    QVERIFY(answer);
    QCOMPARE(answer->topic, topics::answer(QStringLiteral("hall-b"), QStringLiteral("room12")));
    room.transport->arrive(answer->topic, answer->payload, t0 + 6);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(room.session->offsetMs(), 7000.0);
    const auto statuses = room.sentTo(topics::status(QStringLiteral("hall-b"), QStringLiteral("room12"), QStringLiteral("main")));
    const RoomStatus status = *decodeStatus(statuses.back().payload).value;
    QCOMPARE(status.offsetMs, 7000.0);
    QCOMPARE(status.roundTripMs, 6.0);
    // A ping on another room's topic is answered to that room only.
    const std::optional<Reply> other = lead.transport->m_answerer(
        topics::probe(QStringLiteral("hall-b"), QStringLiteral("room7")), probe.payload, t0);
    QCOMPARE(other->topic, topics::answer(QStringLiteral("hall-b"), QStringLiteral("room7")));
    QVERIFY(!lead.transport->m_answerer(stateTopic, probe.payload, t0));
}

// A room started before the office: its first probes go unanswered. The
// office's first state makes it ask at once, not a minute later, and until
// an answer comes it keeps asking every few seconds.
void SessionTest::roomBeforeTheOfficeAsksAgainWhenTheOfficeSpeaks()
{
    Side room(Role::Follow, "room12", t0);
    const QString probeTopic = topics::probe(QStringLiteral("hall-b"), QStringLiteral("room12"));
    room.transport->up();
    QTRY_COMPARE_WITH_TIMEOUT(room.sentTo(probeTopic).size(), size_t(Session::probesPerRound),
                              3000);
    QTest::qWait(3 * Session::probeSpacingMs);
    QCOMPARE(room.sentTo(probeTopic).size(), size_t(Session::probesPerRound));
    room.transport->arrive(stateTopic, encodeState(runEndingIn(600'000, 50, t0)), t0);
    QTRY_VERIFY_WITH_TIMEOUT(room.sentTo(probeTopic).size() > size_t(Session::probesPerRound),
                             Session::probeSpacingMs * 3);
    // Still unanswered: another round within the short interval.
    QTRY_COMPARE_WITH_TIMEOUT(room.sentTo(probeTopic).size(), size_t(2 * Session::probesPerRound),
                              3000);
    QTRY_VERIFY_WITH_TIMEOUT(room.sentTo(probeTopic).size() > size_t(2 * Session::probesPerRound),
                             Session::unansweredRoundIntervalMs + 2000);
}

// A room whose clock is 4.5 s behind the office's, joining at 15:02 left,
// would show 15:06 until its offset is known and ring the 15-minute bell on
// the way down to the right second. It holds the run until the first answer
// (sent at once), or a short while when the office does not answer; a pause
// or a setting does not depend on the clock and is shown at once.
void SessionTest::roomShowsARunOnlyWithItsOffsetOrAfterAShortWait()
{
    {
        Side room(Role::Follow, "room15", t0);
        QSignalSpy heard(room.session.get(), &ExamLink::stateArrived);
        double offsetWhenHeard = -1;
        QObject::connect(room.session.get(), &ExamLink::stateArrived, room.session.get(),
                         [&] { offsetWhenHeard = room.session->offsetMs(); });
        room.transport->up();
        QCOMPARE(room.sentTo(topics::probe(QStringLiteral("hall-b"), QStringLiteral("room15"))).size(),
                 1u);
        room.transport->arrive(stateTopic, encodeState(runEndingIn(902'000, 50, t0 + 4500)), t0);
        room.transport->arrive(stateTopic, encodeState(runEndingIn(902'000, 51, t0 + 4500)), t0);
        QCOMPARE(heard.size(), 0);
        answerLatestProbe(room, 4500);
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard[0][0].value<ExamState>().sequence, 51);
        QCOMPARE(offsetWhenHeard, 4500.0);
        QTest::qWait(Session::offsetWaitMs + 200);
        QCOMPARE(heard.size(), 1);  // nothing held back twice
    }
    {
        Side room(Role::Follow, "room15", t0);
        QSignalSpy heard(room.session.get(), &ExamLink::stateArrived);
        room.transport->up();
        room.transport->arrive(stateTopic, encodeState(runEndingIn(902'000, 50, t0)), t0);
        QCOMPARE(heard.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, Session::offsetWaitMs + 1000);
        room.transport->arrive(stateTopic, encodeState(runEndingIn(800'000, 52, t0)), t0);
        QCOMPARE(heard.size(), 2);  // the office is not there: no second wait
    }
    {
        Side room(Role::Follow, "room15", t0);
        QSignalSpy heard(room.session.get(), &ExamLink::stateArrived);
        room.transport->up();
        ExamState pause;
        pause.phase = ExamPhase::Paused;
        pause.msLeft = 700'000;
        pause.sequence = 50;
        pause.sentAtMs = t0;
        room.transport->arrive(stateTopic, encodeState(pause), t0);
        QCOMPARE(heard.size(), 1);
    }
}

void SessionTest::restartedLeadTakesTheRunningExamOver()
{
    Side lead(Role::Lead, "office", t0);
    QSignalSpy heard(lead.session.get(), &ExamLink::stateArrived);
    lead.transport->up();
    QVERIFY(lead.sentTo(stateTopic).empty());  // a new lead publishes nothing by itself
    const qint64 before = t0 + 60'000;  // the crashed lead's clock ran ahead of this one's
    lead.transport->arrive(stateTopic, encodeState(runEndingIn(1'000'000, before, t0)), t0);
    QCOMPARE(heard.size(), 1);
    QTest::qWait(Session::settleMs + 200);
    QVERIFY(lead.sentTo(stateTopic).empty());
    lead.session->publishState(runEndingIn(1'000'000, 0, t0));
    QCOMPARE(decodeState(lead.sentTo(stateTopic).back().payload, t0).value->sequence, before + 1);
    // Its own message comes back from the broker: not taken as news.
    lead.transport->arrive(stateTopic, lead.sentTo(stateTopic).back().payload, t0);
    QCOMPARE(heard.size(), 1);
}

// A lead started with --start publishes its run only once it has heard
// that no exam is running; a running one is taken over instead.
void SessionTest::leadStartingAtOnceWaitsForTheBrokersState()
{
    for (const bool examRunning : {true, false}) {
        Side lead(Role::Lead, "office", t0);
        QSignalSpy heard(lead.session.get(), &ExamLink::stateArrived);
        lead.session->publishState(runEndingIn(1'800'000, 0, t0));  // before any connection
        lead.transport->up();
        if (examRunning)
            lead.transport->arrive(stateTopic, encodeState(runEndingIn(700'000, t0 - 5, t0)), t0);
        QVERIFY(lead.sentTo(stateTopic).empty());
        QTest::qWait(Session::settleMs + 200);
        QCOMPARE(heard.size(), examRunning ? 1 : 0);
        QCOMPARE(lead.sentTo(stateTopic).size(), examRunning ? 0u : 1u);
        if (!examRunning)
            QCOMPARE(decodeState(lead.sentTo(stateTopic)[0].payload, t0).value->endsAtMs,
                     t0 + 1'800'000);
    }
}

QTEST_GUILESS_MAIN(SessionTest)
#include "session_test.moc"
