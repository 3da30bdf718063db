// The session between the window and the broker, over a fake transport and
// one fake time for each side's clock and timers: the lead's numbering, what
// a room accepts, the offset exchange end to end (lead's answerer to room's
// estimate), republishing after a cut, and an office taken over.

#include <QSignalSpy>
#include <QTest>

#include "adoption.h"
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

// A side's clock and timers: time moves only when a test moves it, and the
// timers due on the way fire in order, each at its own time.
class FakeTime {
public:
    explicit FakeTime(qint64 startMs) : nowMs(startMs) {}
    qint64 nowMs;

    class Timer final : public LinkTimer {
    public:
        Timer(FakeTime& time, std::function<void()> timeout, bool singleShot)
            : m_time(time), m_timeout(std::move(timeout)), m_singleShot(singleShot)
        {
            m_time.m_timers.push_back(this);
        }
        ~Timer() override { std::erase(m_time.m_timers, this); }
        void start(int ms) override
        {
            m_interval = ms;
            m_due = m_time.nowMs + ms;
            m_active = true;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }

    private:
        friend class FakeTime;
        FakeTime& m_time;
        std::function<void()> m_timeout;
        bool m_singleShot;
        bool m_active = false;
        int m_interval = 0;
        qint64 m_due = 0;
    };

    TimerFactory factory()
    {
        return [this](std::function<void()> timeout, bool singleShot) {
            return std::make_unique<Timer>(*this, std::move(timeout), singleShot);
        };
    }

    // Moves time on by `ms`, firing what falls due; stops early, at the
    // moment of a firing, once `done` holds. Returns whether it does.
    bool advance(qint64 ms, const std::function<bool()>& done = {})
    {
        const qint64 end = nowMs + ms;
        for (;;) {
            if (done && done())
                return true;
            Timer* next = nullptr;
            for (Timer* timer : m_timers)
                if (timer->m_active && timer->m_due <= end && (!next || timer->m_due < next->m_due))
                    next = timer;
            if (!next)
                break;
            nowMs = std::max(nowMs, next->m_due);
            if (next->m_singleShot)
                next->m_active = false;
            else
                next->m_due += std::max(next->m_interval, 1);
            next->m_timeout();
        }
        nowMs = end;
        return done && done();
    }

private:
    std::vector<Timer*> m_timers;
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
    FakeTime time;
    qint64& clockMs = time.nowMs;
    std::unique_ptr<Session> session;
    Side(Role role, const char* user, qint64 startMs) : time(startMs)
    {
        auto owned = std::make_unique<FakeTransport>(&sent);
        transport = owned.get();
        session = std::make_unique<Session>(optionsFor(role, user), std::move(owned),
                                            [this] { return clockMs; }, QStringLiteral("1.0.0"),
                                            time.factory());
    }
    size_t probesSent() const
    {
        return sentTo(topics::probe(QStringLiteral("hall-b"), session->room())).size();
    }
    // Until the room has sent more than `count` probes, at most `limitMs`.
    bool waitForProbes(size_t count, qint64 limitMs = 3000)
    {
        return time.advance(limitMs, [this, count] { return probesSent() > count; });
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

ExamState pausedWith(qint64 msLeft)
{
    ExamState s;
    s.phase = ExamPhase::Paused;
    s.minutes = 60;
    s.msLeft = msLeft;
    return s;
}

// The lead at `leadAheadMs` answers the room's latest probe; each way takes 3 ms.
void answerLatestProbe(Side& room, qint64 leadAheadMs, qint64 lead = 0)
{
    const QString probeTopic = topics::probe(QStringLiteral("hall-b"), room.session->room());
    QVERIFY(!room.sentTo(probeTopic).empty());
    const Published probe = room.sentTo(probeTopic).back();
    const qint64 sentAt = decodeProbe(probe.payload, false).value->requestMs;
    const qint64 leadNow = sentAt + leadAheadMs + 3;
    const std::optional<Reply> answer = Session::answerProbe(
        QStringLiteral("hall-b"), probe.topic, probe.payload, leadNow, leadNow, lead);
    QVERIFY(answer);
    room.clockMs = std::max(room.clockMs, sentAt + 6);
    room.transport->arrive(answer->topic, answer->payload, sentAt + 6);
}

// Where the room's engine puts the end of what it heard, in ms on the true
// time line, for a room whose clock is `roomMinusTrue` off.
qint64 roomsEndOnTrueTime(const ExamState& state, const Side& room, qint64 roomMinusTrue)
{
    const Adoption adoption =
        adoptionFor(state, room.session->offsetMs(), room.clockMs / 1000.0);
    return std::llround(adoption.endSeconds * 1000) - roomMinusTrue;
}

}  // namespace

class SessionTest : public QObject {
    Q_OBJECT
private slots:
    void leadNumbersOnAndRepublishesAfterACut();
    void roomTakesOnlyNewerValidStates();
    void offsetThroughTheLeadsAnswer();
    void roomBeforeTheOfficeAsksAgainWhenTheOfficeSpeaks();
    void roomsBackTogetherProbeApart();
    void roomShowsARunOnlyWithItsOffsetOrAfterAShortWait();
    void restartedLeadTakesTheRunningExamOver_data();
    void restartedLeadTakesTheRunningExamOver();
    void leadStartingAtOnceWaitsForTheBrokersState();
    void roomWithAnyClockShowsTheOfficesTime_data();
    void roomWithAnyClockShowsTheOfficesTime();
    void roomWithAFarClockWaitsForTheOffice();
    void onlyAnswersToOwnProbesCount();
    void farOffsetTakenWhenConfirmed();
    void replacedOfficeKeepsTheRoomsEnd_data();
    void replacedOfficeKeepsTheRoomsEnd();
};

void SessionTest::leadNumbersOnAndRepublishesAfterACut()
{
    Side lead(Role::Lead, "office", t0);
    lead.transport->up();
    lead.time.advance(Session::settleMs + 200);
    lead.session->publishState(runEndingIn(3'600'000, 0, t0));
    lead.session->publishState(runEndingIn(3'600'000, 0, t0));  // same millisecond
    auto states = lead.sentTo(stateTopic);
    QCOMPARE(states.size(), 2u);
    const qint64 first = decodeState(states[0].payload).value->sequence;
    QCOMPARE(decodeState(states[1].payload).value->sequence, first + 1);
    QVERIFY(states[0].retained);

    lead.transport->down();
    lead.clockMs += 20'000;
    lead.session->publishState(pausedWith(3'580'000));
    QCOMPARE(lead.sentTo(stateTopic).size(), 2u);  // nothing sent while cut off
    lead.transport->up();
    states = lead.sentTo(stateTopic);
    QCOMPARE(states.size(), 3u);
    const Decoded<ExamState> sentAfter = decodeState(states[2].payload);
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
    QCOMPARE(room.probesSent(), 1u);  // the first at once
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
    room.time.advance(Session::probesPerRound * Session::probeSpacingMs);
    QCOMPARE(room.sentTo(probeTopic).size(), size_t(Session::probesPerRound));
    room.time.advance(3 * Session::probeSpacingMs);
    QCOMPARE(room.sentTo(probeTopic).size(), size_t(Session::probesPerRound));
    room.transport->arrive(stateTopic, encodeState(runEndingIn(600'000, 50, t0)), t0);
    QVERIFY(room.sentTo(probeTopic).size() > size_t(Session::probesPerRound));  // at once
    // Still unanswered: another round within the short interval.
    room.time.advance(Session::probesPerRound * Session::probeSpacingMs);
    QCOMPARE(room.sentTo(probeTopic).size(), size_t(2 * Session::probesPerRound));
    QVERIFY(room.waitForProbes(2 * Session::probesPerRound, Session::unansweredRoundIntervalMs));
}

// Rooms that connect in the same second (the broker came back) probe at
// once, then each at its own later moment: rounds in step would make every
// room's trips queue behind hundreds of others for the rest of the exam.
void SessionTest::roomsBackTogetherProbeApart()
{
    std::vector<qint64> secondRounds;
    for (int i = 0; i < 20; ++i) {
        Side room(Role::Follow, "room12", t0);
        room.transport->up();
        QCOMPARE(room.probesSent(), 1u);
        answerLatestProbe(room, 7000);
        // The round already due when the answer came, then the first drawn.
        QVERIFY(room.waitForProbes(Session::probesPerRound, 25'000));
        const qint64 due = room.clockMs;
        QVERIFY(room.waitForProbes(2 * Session::probesPerRound, 25'000));
        const qint64 drawn = room.clockMs - due;
        QVERIFY2(drawn >= 10'000 && drawn <= 20'000, qPrintable(QString::number(drawn)));
        secondRounds.push_back(room.clockMs - t0);
    }
    const auto [first, last] = std::minmax_element(secondRounds.begin(), secondRounds.end());
    QVERIFY2(*last - *first >= 2000, "20 rooms' later rounds all within 2 s of each other");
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
        room.time.advance(Session::offsetWaitMs + 200);
        QCOMPARE(heard.size(), 1);  // nothing held back twice
    }
    {
        Side room(Role::Follow, "room15", t0);
        QSignalSpy heard(room.session.get(), &ExamLink::stateArrived);
        room.transport->up();
        room.transport->arrive(stateTopic, encodeState(runEndingIn(902'000, 50, t0)), t0);
        QCOMPARE(heard.size(), 0);
        room.time.advance(Session::offsetWaitMs - 1);
        QCOMPARE(heard.size(), 0);
        room.time.advance(1);
        QCOMPARE(heard.size(), 1);
        room.transport->arrive(stateTopic, encodeState(runEndingIn(800'000, 52, t0)), t0);
        QCOMPARE(heard.size(), 2);  // the office is not there: no second wait
    }
    {
        Side room(Role::Follow, "room15", t0);
        QSignalSpy heard(room.session.get(), &ExamLink::stateArrived);
        room.transport->up();
        ExamState pause = pausedWith(700'000);
        pause.sequence = 50;
        pause.sentAtMs = t0;
        room.transport->arrive(stateTopic, encodeState(pause), t0);
        QCOMPARE(heard.size(), 1);
    }
}

// A new office (restarted, or on another PC) that finds an exam running asks
// the rooms where its end lies on its own clock, numbers on from the state it
// found, and shows what the rooms show when enough accounts that followed the
// run agree (takeover_vote.h); otherwise it keeps the end found and says so.
// Each answer is "account:screens:end after the found one in ms"; accounts
// heard following the found run before are listed apart.
void SessionTest::restartedLeadTakesTheRunningExamOver_data()
{
    QTest::addColumn<QStringList>("followers");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<qint64>("takenMinusFound");
    QTest::newRow("two of three rooms agree, one lies")
        << QStringList{"room12", "room14", "room15"}
        << QStringList{"room12:1:300000", "room14:1:300004", "room15:1:2000000"} << qint64(300'000);
    QTest::newRow("one account's 50 screens decide nothing")
        << QStringList{"room12", "room17"} << QStringList{"room17:50:-1780000"} << qint64(0);
    QTest::newRow("one account against the honest rooms")
        << QStringList{"room12", "room14", "room15", "room16", "room17"}
        << QStringList{"room12:1:300000", "room14:2:300001", "room15:1:299999", "room16:1:300100",
                       "room17:50:-1780000"}
        << qint64(300'000);
    QTest::newRow("accounts that did not follow before have no vote")
        << QStringList{"room12"} << QStringList{"room20:1:-1780000", "room21:1:-1780000"} << qint64(0);
}

void SessionTest::restartedLeadTakesTheRunningExamOver()
{
    QFETCH(QStringList, followers);
    QFETCH(QStringList, answers);
    QFETCH(qint64, takenMinusFound);
    Side lead(Role::Lead, "office", t0);
    QSignalSpy heard(lead.session.get(), &ExamLink::stateArrived);
    QSignalSpy unconfirmed(lead.session.get(), &ExamLink::takeoverUnconfirmed);
    lead.transport->up();
    QVERIFY(lead.sentTo(stateTopic).empty());  // a new lead publishes nothing by itself
    const qint64 before = t0 + 60'000;
    ExamState found = runEndingIn(1'000'000, before, t0);
    found.lead = 77;
    const auto status = [&](const QString& account, const QString& screen, qint64 lead, qint64 end) {
        RoomStatus s;
        s.online = true;
        s.lead = lead;
        s.endsAtMs = end;
        s.version = QStringLiteral("1.0.0");
        return std::pair{topics::status(QStringLiteral("hall-b"), account, screen), encodeStatus(s)};
    };
    // The rooms' retained statuses: following the found run.
    for (const QString& account : followers) {
        const auto [topic, payload] = status(account, QStringLiteral("main"), 77, found.endsAtMs);
        lead.transport->arrive(topic, payload, t0);
    }
    lead.transport->arrive(stateTopic, encodeState(found), t0);
    QCOMPARE(heard.size(), 0);  // nothing shown before the rooms have said
    const ExamState ask = *decodeState(lead.sentTo(stateTopic).back().payload).value;
    QVERIFY(ask.takeover);
    QCOMPARE(ask.endsAtMs, found.endsAtMs);
    QCOMPARE(ask.sequence, before + 1);
    QCOMPARE(ask.lead, lead.session->leadId());
    lead.time.advance(Session::settleMs);
    for (const QString& answer : answers) {
        const QStringList parts = answer.split(u':');
        for (int screen = 0; screen < parts[1].toInt(); ++screen) {
            const auto [topic, payload] = status(parts[0], QString::number(screen), lead.session->leadId(),
                                                 found.endsAtMs + parts[2].toLongLong());
            lead.transport->arrive(topic, payload, t0);
        }
    }
    lead.time.advance(Session::takeoverWaitMs);
    QCOMPARE(heard.size(), 1);
    const ExamState taken = heard[0][0].value<ExamState>();
    QCOMPARE(taken.endsAtMs - found.endsAtMs, takenMinusFound);
    QCOMPARE(unconfirmed.size(), takenMinusFound == 0 ? 1 : 0);
    const ExamState sent = *decodeState(lead.sentTo(stateTopic).back().payload).value;
    QVERIFY(!sent.takeover);
    QCOMPARE(sent.endsAtMs, taken.endsAtMs);
    QCOMPARE(sent.sequence, before + 2);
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
        lead.time.advance(Session::settleMs + 200);
        if (examRunning) {
            // No room answers: the run found is taken as it stands.
            lead.time.advance(Session::takeoverWaitMs);
            QCOMPARE(heard.size(), 1);
            QCOMPARE(heard[0][0].value<ExamState>().endsAtMs, t0 + 700'000);
        } else {
            QCOMPARE(heard.size(), 0);
            QCOMPARE(lead.sentTo(stateTopic).size(), 1u);
            QCOMPARE(decodeState(lead.sentTo(stateTopic)[0].payload).value->endsAtMs,
                     t0 + 1'800'000);
        }
    }
}

// A room whose clock is off by any amount joins a set, running, paused or
// ended exam and puts its end where the office's is, once the office has
// answered its first probe; nothing is judged on its uncorrected clock.
void SessionTest::roomWithAnyClockShowsTheOfficesTime_data()
{
    QTest::addColumn<qint64>("roomMinusTrue");
    QTest::addColumn<int>("phase");
    for (const auto& [name, shift] : {std::pair{"2 h behind", -7'200'000LL},
                                      std::pair{"5 min behind", -300'000LL},
                                      std::pair{"5 min ahead", 300'000LL},
                                      std::pair{"3 days ahead", 3 * 86'400'000LL}}) {
        for (const ExamPhase phase : {ExamPhase::Running, ExamPhase::Paused, ExamPhase::Ended,
                                      ExamPhase::Set})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), phaseName(phase))))
                << shift << int(phase);
    }
}

void SessionTest::roomWithAnyClockShowsTheOfficesTime()
{
    QFETCH(qint64, roomMinusTrue);
    QFETCH(int, phase);
    Side room(Role::Follow, "room12", t0 + roomMinusTrue);
    QSignalSpy heard(room.session.get(), &ExamLink::stateArrived);
    room.transport->up();
    // The office (on true time) sent its state 3 s before the room joined.
    ExamState state = runEndingIn(1'797'000, 40, t0);
    state.minutes = 30;
    state.sentAtMs = t0 - 3000;
    state.phase = ExamPhase(phase);
    state.msLeft = 1'500'000;
    state.lead = 91;
    room.transport->arrive(stateTopic, encodeState(state), room.clockMs);
    const bool needsClock = state.phase == ExamPhase::Running;
    QCOMPARE(heard.size(), needsClock ? 0 : 1);
    answerLatestProbe(room, -roomMinusTrue, 91);
    QCOMPARE(heard.size(), 1);
    QCOMPARE(room.session->offsetMs(), double(-roomMinusTrue));
    const ExamState shown = heard[0][0].value<ExamState>();
    const Adoption adoption = adoptionFor(shown, room.session->offsetMs(), room.clockMs / 1000.0);
    if (needsClock)
        QCOMPARE(roomsEndOnTrueTime(shown, room, roomMinusTrue), t0 + 1'797'000);
    if (state.phase == ExamPhase::Ended)
        QVERIFY(adoption.kind == Adoption::Kind::Run && adoption.endSeconds <= room.clockMs / 1000.0);
    if (state.phase == ExamPhase::Paused)
        QCOMPARE(adoption.secondsLeft, 1500.0);
}

// Without an answer, a room shows a run on its own clock only where that
// clock puts it inside the run as set; a clock far off waits for the office.
void SessionTest::roomWithAFarClockWaitsForTheOffice()
{
    Side room(Role::Follow, "room12", t0 - 7'200'000);
    QSignalSpy heard(room.session.get(), &ExamLink::stateArrived);
    room.transport->up();
    room.transport->arrive(stateTopic, encodeState(runEndingIn(900'000, 40, t0)), room.clockMs);
    room.time.advance(Session::offsetWaitMs + 300);
    QCOMPARE(heard.size(), 0);
    answerLatestProbe(room, 7'200'000);
    QCOMPARE(heard.size(), 1);
    QCOMPARE(roomsEndOnTrueTime(heard[0][0].value<ExamState>(), room, -7'200'000), t0 + 900'000);
}

// The room's next probe after the `seen` ones, waited for.
std::optional<Published> nextProbe(Side& room, size_t& seen)
{
    const QString probeTopic = topics::probe(QStringLiteral("hall-b"), room.session->room());
    if (!room.waitForProbes(seen))
        return std::nullopt;
    seen = room.sentTo(probeTopic).size();
    return room.sentTo(probeTopic).back();
}

// Only an answer to a probe this window sent, not answered yet, with its
// own request time and in time, counts; offsets beyond a year are refused;
// an offset far from the current one counts only once a second answer agrees.
void SessionTest::onlyAnswersToOwnProbesCount()
{
    Side room(Role::Follow, "room12", t0);
    const QString answerTopic = topics::answer(QStringLiteral("hall-b"), QStringLiteral("room12"));
    room.transport->up();
    answerLatestProbe(room, 2000);
    QCOMPARE(room.session->offsetMs(), 2000.0);
    size_t seen = 1;
    const auto answerTo = [&](const Published& probe, qint64 leadAheadMs, qint64 idShift,
                              qint64 t1Shift) {
        ClockProbe p = *decodeProbe(probe.payload, false).value;
        p.id += idShift;
        p.requestMs += t1Shift;
        p.receivedMs = p.repliedMs = room.clockMs + leadAheadMs + 3;
        return encodeProbe(p, true);
    };
    struct Forgery {
        const char* name;
        qint64 leadAheadMs, idShift, t1Shift, arriveAfterMs;
        bool freshProbe;  // the forgery spends the probe it answers
    };
    const std::optional<Published> shared = nextProbe(room, seen);
    QVERIFY(shared);
    for (const Forgery& f : {Forgery{"an invented id", -1'200'000, 2, 0, 6, false},
                             Forgery{"its request time moved", -1'200'000, 0, -500, 6, false},
                             Forgery{"later than the timeout", -1'200'000, 0, 0,
                                     Session::probeTimeoutMs + 1, true},
                             Forgery{"more than a year off", 400LL * 86'400'000, 0, 0, 6, true}}) {
        const std::optional<Published> probe = f.freshProbe ? nextProbe(room, seen) : shared;
        QVERIFY2(probe, f.name);
        const QByteArray forged = answerTo(*probe, f.leadAheadMs, f.idShift, f.t1Shift);
        room.transport->arrive(answerTopic, forged, room.clockMs + f.arriveAfterMs);
        QVERIFY2(room.session->offsetMs() == 2000.0, f.name);
    }
    // A real answer 20 minutes off is held; replayed, it confirms nothing;
    // and its probe is spent.
    const QByteArray farAnswer = answerTo(*shared, -1'200'000, 0, 0);
    room.transport->arrive(answerTopic, farAnswer, room.clockMs + 6);
    QCOMPARE(room.session->offsetMs(), 2000.0);
    room.transport->arrive(answerTopic, farAnswer, room.clockMs + 6);
    QCOMPARE(room.session->offsetMs(), 2000.0);
    room.transport->arrive(answerTopic, answerTo(*shared, -1'200'000, 0, 0), room.clockMs + 7);
    QCOMPARE(room.session->offsetMs(), 2000.0);
}

// The office's clock moved (or a second answer agrees): the far offset is
// taken once confirmed by a second, independent answer.
void SessionTest::farOffsetTakenWhenConfirmed()
{
    Side room(Role::Follow, "room12", t0);
    const QString probeTopic = topics::probe(QStringLiteral("hall-b"), QStringLiteral("room12"));
    room.transport->up();
    answerLatestProbe(room, 2000);
    QVERIFY(room.waitForProbes(1));
    answerLatestProbe(room, 302'000);
    QCOMPARE(room.session->offsetMs(), 2000.0);
    QVERIFY(room.waitForProbes(2));
    answerLatestProbe(room, 302'000);
    QCOMPARE(room.session->offsetMs(), 302'000.0);
}

// An office replaced mid-exam by a PC whose clock is 5 minutes ahead: the
// rooms measure its clock at once, keep the exam's end, and the new office
// numbers on; whatever sequence the old office left, the new one is taken.
void SessionTest::replacedOfficeKeepsTheRoomsEnd_data()
{
    QTest::addColumn<qint64>("newMinusOld");
    QTest::addColumn<qint64>("foundSequence");
    QTest::newRow("new office 5 min ahead") << qint64(300'000) << qint64(1'800'000'000'123);
    QTest::newRow("new office 2 h behind") << qint64(-7'200'000) << qint64(12);
    QTest::newRow("absurd sequence left") << qint64(300'000) << maxExactInteger;
}

void SessionTest::replacedOfficeKeepsTheRoomsEnd()
{
    QFETCH(qint64, newMinusOld);
    QFETCH(qint64, foundSequence);
    // The room's clock is 7 s behind the old office's.
    Side room(Role::Follow, "room12", t0 - 7000);
    QSignalSpy roomHeard(room.session.get(), &ExamLink::stateArrived);
    room.transport->up();
    ExamState old = runEndingIn(1'200'000, foundSequence, t0);
    old.lead = 55;
    room.transport->arrive(stateTopic, encodeState(old), room.clockMs);
    answerLatestProbe(room, 7000, 55);
    QCOMPARE(roomHeard.size(), 1);
    const qint64 roomsEnd = roomsEndOnTrueTime(old, room, -7000);
    QCOMPARE(roomsEnd, t0 + 1'200'000);

    Side office(Role::Lead, "office", t0 + newMinusOld);
    QSignalSpy officeHeard(office.session.get(), &ExamLink::stateArrived);
    office.transport->up();
    // The room's retained status, and that of a second room counting alike:
    // one account alone would not be believed.
    const QString roomStatus = topics::status(QStringLiteral("hall-b"), QStringLiteral("room12"),
                                              QStringLiteral("main"));
    const QString twinStatus = topics::status(QStringLiteral("hall-b"), QStringLiteral("room14"),
                                              QStringLiteral("main"));
    QCOMPARE(decodeStatus(room.sentTo(roomStatus).back().payload).value->lead, 55);
    for (const QString& topic : {roomStatus, twinStatus})
        office.transport->arrive(topic, room.sentTo(roomStatus).back().payload, office.clockMs);
    office.transport->arrive(stateTopic, encodeState(old), office.clockMs);
    // The broker carries the new office's question to the room.
    const ExamState ask = *decodeState(office.sentTo(stateTopic).back().payload).value;
    room.transport->arrive(stateTopic, office.sentTo(stateTopic).back().payload, room.clockMs);
    QCOMPARE(roomHeard.size(), 1);  // the room keeps its end meanwhile
    // It measures the new office's clock at once and says where its end lies.
    QVERIFY(room.waitForProbes(1, Session::probeSpacingMs));
    answerLatestProbe(room, 7000 + newMinusOld, office.session->leadId());
    for (const QString& topic : {roomStatus, twinStatus})
        office.transport->arrive(topic, room.sentTo(roomStatus).back().payload, office.clockMs);
    office.time.advance(Session::takeoverWaitMs);
    QCOMPARE(officeHeard.size(), 1);
    // The new office shows the rooms' end: on its clock, 5 min ahead, it lies
    // that much later.
    QCOMPARE(officeHeard[0][0].value<ExamState>().endsAtMs, old.endsAtMs + newMinusOld);
    const QByteArray final = office.sentTo(stateTopic).back().payload;
    room.transport->arrive(stateTopic, final, room.clockMs);
    QCOMPARE(roomHeard.size(), 2);
    QCOMPARE(room.session->offsetMs(), double(7000 + newMinusOld));
    QCOMPARE(roomsEndOnTrueTime(roomHeard[1][0].value<ExamState>(), room, -7000), roomsEnd);
    QVERIFY(ask.sequence != decodeState(final).value->sequence);
    // The new office pauses: the room takes it, whatever the numbers.
    office.clockMs += 60'000;
    room.clockMs += 60'000;
    office.session->publishState(pausedWith(1'140'000));
    room.transport->arrive(stateTopic, office.sentTo(stateTopic).back().payload, room.clockMs);
    QCOMPARE(roomHeard.size(), 3);
    QCOMPARE(roomHeard[2][0].value<ExamState>().phase, ExamPhase::Paused);
}

QTEST_GUILESS_MAIN(SessionTest)
#include "session_test.moc"
