// The window as lead and as follower, with a fake link in place of the
// broker: what a follower locks and shows, what a lead publishes, how a lead
// takes a running exam over, and the Rooms window.

#include <QAccessible>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "exam_link.h"
#include "rooms_window.h"
#include "tests/fakes/window_probe.h"
#include "tform9.h"

using namespace exam_link;

namespace {

constexpr double startOfTime = 1.8e9;

// Keeps what the window sends out, in `published` and `shows`, so a test can read it back. In the
// other direction, `arrive` and `linkUp` emit the link's signals, and the tests check the window
// straight after the call, without running the event loop in between.
class FakeLink final : public ExamLink {
public:
    explicit FakeLink(Role role) : m_role(role) {}
    Role role() const override { return m_role; }
    QString exam() const override { return QStringLiteral("hall-b"); }
    QString room() const override { return QStringLiteral("room12"); }
    void publishState(ExamState state) override { published.append(state); }
    void reportShown(const QString& text) override { shows = text; }
    double offsetMs() const override { return offset; }
    // Stays true even while the follower test expects "link down" in the title, so that text has
    // to follow `linkChanged` and not this answer.
    bool isUp() const override { return true; }

    void arrive(const ExamState& state) { emit stateArrived(state); }
    void linkUp(bool up) { emit linkChanged(up, up ? QString() : QStringLiteral("connection lost")); }

    QList<ExamState> published;
    QString shows;
    // Milliseconds by which the office's clock is ahead of this computer's; a published end time
    // minus this gives the end on the local clock.
    double offset = 0;

private:
    Role m_role;
};

// A running state needs `endsAtMs`, a paused one `msLeft`, and a set one just `minutes`; the
// arguments left out stay 0.
ExamState stateOf(ExamPhase phase, int minutes, qint64 endsAtMs = 0, qint64 msLeft = 0)
{
    ExamState s;
    s.phase = phase;
    s.minutes = minutes;
    s.endsAtMs = endsAtMs;
    s.msLeft = msLeft;
    return s;
}

}  // namespace

class ExamWindowTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void followerIsLockedAndWaitsForTheOffice();
    void followerShowsWhatTheOfficePublishes();
    void roomHearingTheExamBeforeItsWindowShowsKeepsIt();
    void leadPublishesItsButtonsAndNothingAtStartUp();
    void leadTakesARunningExamOver();
    void roomsWindowListsTheRooms();

private:
    // The window with a fake link; `beforeShow` runs before it is first shown.
    void open(Role role, const std::function<void()>& beforeShow = {});
    // Must use the same formula as the clock lambda in `open`, because the end times built from it
    // are compared with what the window works out from that clock.
    qint64 nowMs() const { return qint64((startOfTime + m_elapsed.nsecsElapsed() / 1e9) * 1000); }
    QString shown() const { return clockShown(*m_form); }
    QString buttons() const { return buttonStates(*m_form); }
    QScrollBar* scrollBar() const { return namedControl<QScrollBar>(*m_form, "sbSetClock"); }

    QElapsedTimer m_elapsed;
    int m_sounds = 0;
    std::unique_ptr<FakeLink> m_link;
    // Declared after `m_link` so that it is destroyed first: the window is given a bare pointer to
    // the link.
    std::unique_ptr<TForm9> m_form;
};

void ExamWindowTest::open(Role role, const std::function<void()>& beforeShow)
{
    m_elapsed.start();
    m_sounds = 0;
    // The clock runs on from the fixed base with a monotonic timer. Sounds are just counted, and
    // the last service ignores its widget and URL, so a test opens nothing.
    WindowServices services{[this] { return startOfTime + m_elapsed.nsecsElapsed() / 1e9; },
                            [this] { ++m_sounds; }, [](QWidget*, const QUrl&) {}};
    m_link = std::make_unique<FakeLink>(role);
    m_form = std::make_unique<TForm9>(services);
    // Attached before `beforeShow` runs, so that a state emitted there already reaches a window
    // that has not been shown.
    m_form->attachExamLink(m_link.get());
    if (beforeShow)
        beforeShow();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Without a hook the window settles on its 30 minute default. With one it may already show an
    // exam, so the caller does its own waiting.
    if (!beforeShow)
        QTRY_COMPARE(shown(), QStringLiteral("00:30 00"));
}

void ExamWindowTest::cleanup()
{
    m_form.reset();
    m_link.reset();
}

void ExamWindowTest::followerIsLockedAndWaitsForTheOffice()
{
    open(Role::Follow);
    // Kept to compare at the end: neither the lock nor the change of link state may move the
    // button.
    const QRect startPlace = namedControl(*m_form, "btnStart")->geometry();
    QCOMPARE(buttons(), QStringLiteral("--- PAUSE"));
    QVERIFY(!scrollBar()->isEnabled());
    QVERIFY(namedControl(*m_form, "btnStart")->accessibleDescription().contains("exam office"));
    QVERIFY(m_form->windowTitle().contains("waiting for the exam office"));
    QVERIFY(m_form->windowTitle().contains("link down"));
    m_link->linkUp(true);
    QVERIFY(m_form->windowTitle().contains("room room12"));
    QVERIFY(m_form->windowTitle().contains("link up"));
    // Keys reach no control: the time stays where it is.
    QTest::keyClick(m_form.get(), Qt::Key_End);
    QTest::keyClick(m_form.get(), Qt::Key_Space);
    QCOMPARE(shown(), QStringLiteral("00:30 00"));
    QCOMPARE(m_form->engine().runState(), countdown::RunState::Idle);
    QVERIFY(m_link->published.isEmpty());
    QCOMPARE(namedControl(*m_form, "btnStart")->geometry(), startPlace);
}

void ExamWindowTest::followerShowsWhatTheOfficePublishes()
{
    open(Role::Follow);
    // The office's clock is 7 s ahead of this room's.
    m_link->offset = 7000;
    // The end is 607.4 s ahead by the office's clock arithmetic; taking off the 7 s offset leaves
    // 600.4 s. Part seconds round up, so the window shows 601 s, "00:10 01", and drops to "00:10
    // 00" about 0.4 s later.
    m_link->arrive(stateOf(ExamPhase::Running, 20, nowMs() + 7000 + 600'400));
    QCOMPARE(shown(), QStringLiteral("00:10 01"));
    QCOMPARE(buttons(), QStringLiteral("--- PAUSE"));
    QVERIFY(scrollBar()->isHidden());
    QVERIFY(!m_form->windowTitle().contains("waiting"));
    QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringLiteral("00:10 00"), 2000);
    QVERIFY(m_link->shows.endsWith("running"));

    // 299.5 s rounds up to five minutes. If the countdown were still going, the 1.2 s wait would
    // leave 298.3 s and show "00:04 59".
    m_link->arrive(stateOf(ExamPhase::Paused, 20, 0, 299'500));
    QCOMPARE(shown(), QStringLiteral("00:05 00"));
    QTest::qWait(1200);
    QCOMPARE(shown(), QStringLiteral("00:05 00"));
    QCOMPARE(m_form->engine().runState(), countdown::RunState::Paused);

    m_link->arrive(stateOf(ExamPhase::Set, 45));
    QCOMPARE(shown(), QStringLiteral("00:45 00"));
    // A set phase brings the scroll bar back to show the minutes, but in a follower it stays
    // disabled.
    QVERIFY(!scrollBar()->isHidden());
    QVERIFY(!scrollBar()->isEnabled());
    QCOMPARE(scrollBar()->value(), 45);
    QCOMPARE(buttons(), QStringLiteral("--- PAUSE"));
    QCOMPARE(m_sounds, 0);
    QVERIFY(m_link->published.isEmpty());
}

// On a busy computer the broker's retained state can arrive before the
// window is first activated; the minute setting applied then must not
// replace the exam's time left (the poll would count down to it at once and
// ring the 15-minute sound in a room that joined after it).
void ExamWindowTest::roomHearingTheExamBeforeItsWindowShowsKeepsIt()
{
    // 895.4 s left shows first as 14:56 and turns to 14:55 after 0.4 s, hence the retry. The time
    // is already below 15 minutes, so a sound could come only from counting down from the 16
    // minute setting.
    open(Role::Follow,
         [this] { m_link->arrive(stateOf(ExamPhase::Running, 16, nowMs() + 895'400)); });
    QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringLiteral("00:14 55"), 1000);
    QTest::qWait(1200);
    QCOMPARE(shown(), QStringLiteral("00:14 54"));
    QCOMPARE(m_sounds, 0);
}

void ExamWindowTest::leadPublishesItsButtonsAndNothingAtStartUp()
{
    open(Role::Lead);
    // Gives events queued during start-up time to run, so that a late publish would be caught.
    QTest::qWait(100);
    QVERIFY(m_link->published.isEmpty());
    QCOMPARE(buttons(), QStringLiteral("+-- PAUSE"));

    QTest::mouseClick(namedControl<QPushButton>(*m_form, "btnStart"), Qt::LeftButton);
    QCOMPARE(m_link->published.size(), 1);
    const ExamState run = m_link->published.last();
    QCOMPARE(run.phase, ExamPhase::Running);
    QCOMPARE(run.minutes, 30);
    // The expected end is 1,800,000 ms after the click. `nowMs` is read slightly later than the
    // window read its clock, so the two may differ a little.
    QVERIFY(qAbs(run.endsAtMs - (nowMs() + 30 * 60'000)) < 200);

    QTest::mouseClick(namedControl<QPushButton>(*m_form, "btnPause"), Qt::LeftButton);
    QCOMPARE(m_link->published.last().phase, ExamPhase::Paused);
    QVERIFY(qAbs(m_link->published.last().msLeft - (run.endsAtMs - nowMs())) < 200);
    QTest::mouseClick(namedControl<QPushButton>(*m_form, "btnPause"), Qt::LeftButton);
    QCOMPARE(m_link->published.last().phase, ExamPhase::Running);
    // Resuming sets a new end from the time left, so it moves later by the length of the pause,
    // here just the moment between two clicks.
    QVERIFY(qAbs(m_link->published.last().endsAtMs - run.endsAtMs) < 300);

    QTest::mouseClick(namedControl<QPushButton>(*m_form, "btnReset"), Qt::LeftButton);
    QCOMPARE(m_link->published.last().phase, ExamPhase::Set);
    scrollBar()->setValue(45);
    QCOMPARE(m_link->published.last().phase, ExamPhase::Set);
    QCOMPARE(m_link->published.last().minutes, 45);
    // Start, pause, resume, reset and the scroll bar move: one state for each action, with no
    // extra one from the controls changing in response.
    QCOMPARE(m_link->published.size(), 5);
}

void ExamWindowTest::leadTakesARunningExamOver()
{
    open(Role::Lead);
    m_link->arrive(stateOf(ExamPhase::Running, 90, nowMs() + 50 * 60'000 + 500));
    QCOMPARE(shown(), QStringLiteral("00:50 01"));
    QCOMPARE(buttons(), QStringLiteral("-++ PAUSE"));
    QVERIFY(scrollBar()->isHidden());
    QVERIFY(m_link->published.isEmpty());  // taking over publishes nothing
    QTest::mouseClick(namedControl<QPushButton>(*m_form, "btnPause"), Qt::LeftButton);
    QCOMPARE(m_link->published.last().phase, ExamPhase::Paused);
    // The full length comes from the state taken over, not from the 50 minutes that were left.
    QCOMPARE(m_link->published.last().minutes, 90);
    QCOMPARE(buttons(), QStringLiteral("-++ RESUME"));
}

void ExamWindowTest::roomsWindowListsTheRooms()
{
    open(Role::Lead);
    QSignalSpy asked(m_form.get(), &TForm9::roomsWindowRequested);
    QTest::keyClick(m_form.get(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(asked.size(), 1);

    RoomsWindow rooms(*m_link);
    auto* table = namedControl<QTableWidget>(rooms, "rooms");
    const qint64 now = nowMs();
    // Both the time the room came online, by its own clock, and the office's time of hearing it
    // are passed. The offset of -7000.4 is shown in whole milliseconds.
    emit m_link->roomStatusArrived({QStringLiteral("room12"), true, QStringLiteral("00:29:50 running"),
                                    -7000.4, 6, QStringLiteral("1.0.0"), now - 1000},
                                   now);
    emit m_link->roomStatusArrived({QStringLiteral("room14"), true, QString(), 4500, 3,
                                    QStringLiteral("1.0.0"), now},
                                   now);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, RoomsWindow::Room)->text(), QStringLiteral("room12"));
    QVERIFY(table->item(0, RoomsWindow::Online)->text().startsWith("online since"));
    QCOMPARE(table->item(0, RoomsWindow::Shows)->text(), QStringLiteral("00:29:50 running"));
    QVERIFY(table->item(0, RoomsWindow::Offset)->text().startsWith("-7000 ms"));
    QCOMPARE(table->item(0, RoomsWindow::Version)->text(), QStringLiteral("1.0.0"));
    // The last will: offline, and the row stays.
    emit m_link->roomStatusArrived({QStringLiteral("room12"), false, {}, 0, -1, {}, 0}, now + 5000);
    QCOMPARE(table->rowCount(), 2);
    QVERIFY(table->item(0, RoomsWindow::Online)->text().startsWith("offline since"));
    // The offline message carries an empty text, yet the last display the room reported is kept in
    // its row.
    QCOMPARE(table->item(0, RoomsWindow::Shows)->text(), QStringLiteral("00:29:50 running"));
    // Back, its clock 7 s behind: online since the office heard it.
    const qint64 back = now + 20000;
    // The room stamps `back - 7000` on its slow clock; adding its offset of 7000 gives `back`, the
    // office's time, which is what the row must show.
    emit m_link->roomStatusArrived({QStringLiteral("room12"), true, QStringLiteral("00:29:30 running"), 7000, 6,
                                    QStringLiteral("1.0.0"), back - 7000},
                                   back);
    QCOMPARE(table->item(0, RoomsWindow::Online)->text(),
             QStringLiteral("online since ") +
                 QDateTime::fromMSecsSinceEpoch(back).toLocalTime().toString(QStringLiteral("HH:mm:ss")));
}

QTEST_MAIN(ExamWindowTest)
#include "exam_window_test.moc"
