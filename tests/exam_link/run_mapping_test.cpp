// The mapping between an office's run and the state it publishes, and back
// to a room's run: what the office's engine stands at goes out to the
// millisecond, and a room on the office's clock takes the same end or time
// left from it.

#include <QTest>

#include "adoption.h"
#include "run_mapping.h"

using namespace exam_link;
using countdown::RunState;

// Each test feeds plain numbers to the mapping functions, so no engine or clock runs. The first
// checks what stateOfRun publishes, the second passes such states on to adoptionFor as a room
// would, and the last checks the text for what a clock shows.
class RunMappingTest : public QObject {
    Q_OBJECT
private slots:
    void officeRunAsItsState_data();
    void officeRunAsItsState();
    void roomTakesTheOfficesRunBack();
    void shownText_data();
    void shownText();
};

void RunMappingTest::officeRunAsItsState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("endSeconds");
    QTest::addColumn<double>("secondsLeft");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("phase");
    QTest::addColumn<qint64>("endsAtMs");
    QTest::addColumn<qint64>("msLeft");

    // In ms this ends in 567.6, so rounding to the nearest gives 568 where cutting off would give
    // 567.
    const double end = 1'800'001'234.5676;
    QTest::newRow("set: the minutes alone")
        << int(RunState::Idle) << 0.0 << 1800.0 << 1800 << int(ExamPhase::Set) << qint64(0) << qint64(0);
    QTest::newRow("running: the end to the nearest ms")
        << int(RunState::Running) << end << 1799.2 << 1800 << int(ExamPhase::Running)
        << qint64(1'800'001'234'568) << qint64(0);
    QTest::newRow("paused: the time left to the nearest ms")
        << int(RunState::Paused) << end << 1234.5674 << 1235 << int(ExamPhase::Paused) << qint64(0)
        << qint64(1'234'567);
    // 1,234,000.4 ms would round to 1,234,000, which a room shows as 1234. The result is held at 1
    // ms above that boundary, so the room shows 1235 like the office.
    QTest::newRow("paused 0.9996 s into a second: still that second")
        << int(RunState::Paused) << end << 1234.0004 << 1235 << int(ExamPhase::Paused) << qint64(0)
        << qint64(1'234'001);
    // Rounding up here would give 1,235,001 ms, which a room would show as 1236.
    QTest::newRow("paused on its boundary, a rounding above: that second")
        << int(RunState::Paused) << end << 1235.0000001 << 1235 << int(ExamPhase::Paused)
        << qint64(0) << qint64(1'235'000);
    // 0.2 ms would round to 0, a pause with nothing left; the same lower limit makes it 1 ms.
    QTest::newRow("paused in the last second: never none left")
        << int(RunState::Paused) << end << 0.0002 << 1 << int(ExamPhase::Paused) << qint64(0)
        << qint64(1);
    QTest::newRow("ended: no time, the rooms end by their own")
        << int(RunState::Ended) << end << 0.0 << 0 << int(ExamPhase::Ended) << qint64(0) << qint64(0);
}

void RunMappingTest::officeRunAsItsState()
{
    QFETCH(int, state);
    QFETCH(double, endSeconds);
    QFETCH(double, secondsLeft);
    QFETCH(int, shown);
    QFETCH(int, phase);
    QFETCH(qint64, endsAtMs);
    QFETCH(qint64, msLeft);
    countdown::ExamDetails details;
    details.title = "Mathematics";
    details.papers = {{"Paper 1", 90}};

    // The 45 minutes agree with no row's time left, so the published minutes must come from the
    // setting and not be worked out from the time.
    const ExamState published =
        stateOfRun({RunState(state), 45, endSeconds, secondsLeft, details, shown});
    QCOMPARE(int(published.phase), phase);
    QCOMPARE(published.minutes, 45);
    QCOMPARE(published.endsAtMs, endsAtMs);
    QCOMPARE(published.msLeft, msLeft);
    QCOMPARE(published.details, details);
}

void RunMappingTest::roomTakesTheOfficesRunBack()
{
    // A room whose clock is 2.5 s behind the office's ends at the same moment.
    const double officeEnd = 1'800'000'900.25;
    const ExamState running = stateOfRun({RunState::Running, 30, officeEnd, 0, {}, 900});
    // The offset is the office's clock minus the room's in ms, so 2500 is taken off the end to
    // express it on the room's clock.
    const Adoption run = adoptionFor(running, 2500, 1'800'000'000.0);
    QCOMPARE(run.kind, Adoption::Kind::Run);
    QCOMPARE(run.endSeconds, officeEnd - 2.5);

    const ExamState paused = stateOfRun({RunState::Paused, 30, officeEnd, 612.25, {}, 613});
    const Adoption pause = adoptionFor(paused, 2500, 1'800'000'000.0);
    QCOMPARE(pause.kind, Adoption::Kind::Pause);
    // Time left is a length and not a moment, so the offset must not change it.
    QCOMPARE(pause.secondsLeft, 612.25);

    const ExamState set = stateOfRun({RunState::Idle, 75, 0, 4500, {}, 4500});
    const Adoption setting = adoptionFor(set, 2500, 1'800'000'000.0);
    QCOMPARE(setting.kind, Adoption::Kind::Setting);
    QCOMPARE(setting.minutes, 75);
}

void RunMappingTest::shownText_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("set") << 1800 << int(RunState::Idle) << "00:30:00 set";
    QTest::newRow("running, hours") << 3 * 3600 - 1 << int(RunState::Running) << "02:59:59 running";
    QTest::newRow("paused") << 605 << int(RunState::Paused) << "00:10:05 paused";
    QTest::newRow("ended") << 0 << int(RunState::Ended) << "00:00:00 ended";
}

void RunMappingTest::shownText()
{
    QFETCH(int, counter);
    QFETCH(int, state);
    QFETCH(QString, text);
    // The parts are derived from the counter so that they agree: 605 gives 0 hours, 10 minutes and
    // 5 seconds.
    countdown::State shown;
    shown.Counter = counter;
    shown.HH = counter / 3600;
    shown.MM = counter / 60 % 60;
    shown.SS = counter % 60;
    // The namespace is spelled out because, inside the class, the plain name would find this test
    // slot first.
    QCOMPARE(exam_link::shownText(shown, RunState(state)), text);
}

QTEST_GUILESS_MAIN(RunMappingTest)
#include "run_mapping_test.moc"
