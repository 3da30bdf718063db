// The window as lead and as follower, with a fake link in place of the
// broker: what a follower locks and shows, what a lead publishes, how a lead
// takes a running exam over, the Rooms window, and the link's line on the
// window's screen in the window and in the full-screen view.

#include <QAccessible>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "exam_link.h"
#include "link_notice_widget.h"
#include "rooms_window.h"
#include "tests/fakes/fake_exam_link.h"
#include "tests/fakes/fake_window_services.h"
#include "tests/fakes/window_probe.h"
#include "tform9.h"

using namespace exam_link;

namespace {

using FakeLink = fakes::FakeExamLink;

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
    void pauseOnABusyMachinePublishesTheSecondShown();
    void leadTakesARunningExamOver();
    void roomsWindowListsTheRooms();
    void singleTimerDrawsNoLinkLine();
    void roomSeesItsLinkInTheWindowAndFullScreen();
    void officeSeesARefusalWithWhatToTellIT();

private:
    // The window with a fake link; `beforeShow` runs before it is first shown.
    void open(Role role, const std::function<void()>& beforeShow = {});
    qint64 nowMs() const { return qint64(time().wallClockSeconds() * 1000); }
    fakes::FakeTime& time() const { return m_fake->time; }
    QString shown() const { return clockShown(*m_form); }
    QString buttons() const { return buttonStates(*m_form); }
    QScrollBar* scrollBar() const { return namedControl<QScrollBar>(*m_form, "sbSetClock"); }
    LinkNotice* linkLine() const { return namedControl<LinkNotice>(*m_form, "linkNotice"); }
    QColor inkOfLinkLine() const;
    // What the system's screen readers were told of the link, in order.
    QStringList spokenOfTheLink() const;

    std::unique_ptr<fakes::FakeWindowServices> m_fake;
    std::unique_ptr<FakeLink> m_link;
    std::unique_ptr<TForm9> m_form;
};

void ExamWindowTest::open(Role role, const std::function<void()>& beforeShow)
{
    m_fake = std::make_unique<fakes::FakeWindowServices>();
    m_link = std::make_unique<FakeLink>(role);
    m_form = std::make_unique<TForm9>(m_fake->services());
    m_form->attachExamLink(m_link.get());
    if (beforeShow)
        beforeShow();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    if (!beforeShow)
        QTRY_COMPARE(shown(), QStringLiteral("00:30 00"));
}

void ExamWindowTest::cleanup()
{
    m_form.reset();
    m_link.reset();
    m_fake.reset();
    QLocale::setDefault(QLocale::system());
}

void ExamWindowTest::followerIsLockedAndWaitsForTheOffice()
{
    open(Role::Follow);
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
    m_link->arrive(stateOf(ExamPhase::Running, 20, nowMs() + 7000 + 600'400));
    QCOMPARE(shown(), QStringLiteral("00:10 01"));
    QCOMPARE(buttons(), QStringLiteral("--- PAUSE"));
    QVERIFY(scrollBar()->isHidden());
    QVERIFY(!m_form->windowTitle().contains("waiting"));
    QVERIFY(time().advanceUntil([this] { return shown() == QStringLiteral("00:10 00"); }, 2000));
    QVERIFY(m_link->shows.endsWith("running"));

    m_link->arrive(stateOf(ExamPhase::Paused, 20, 0, 299'500));
    QCOMPARE(shown(), QStringLiteral("00:05 00"));
    time().advance(1200);
    QCOMPARE(shown(), QStringLiteral("00:05 00"));
    QCOMPARE(m_form->engine().runState(), countdown::RunState::Paused);

    m_link->arrive(stateOf(ExamPhase::Set, 45));
    QCOMPARE(shown(), QStringLiteral("00:45 00"));
    QVERIFY(!scrollBar()->isHidden());
    QVERIFY(!scrollBar()->isEnabled());
    QCOMPARE(scrollBar()->value(), 45);
    QCOMPARE(buttons(), QStringLiteral("--- PAUSE"));
    QCOMPARE(m_fake->sounds(), 0);
    QVERIFY(m_link->published.isEmpty());
}

// On a busy computer the broker's retained state can arrive before the
// window is first activated; the minute setting applied then must not
// replace the exam's time left (the poll would count down to it at once and
// ring the 15-minute sound in a room that joined after it).
void ExamWindowTest::roomHearingTheExamBeforeItsWindowShowsKeepsIt()
{
    open(Role::Follow,
         [this] { m_link->arrive(stateOf(ExamPhase::Running, 16, nowMs() + 895'400)); });
    // The window's first activation, deferred to the event loop, comes first.
    QCoreApplication::processEvents();
    QVERIFY(time().advanceUntil([this] { return shown() == QStringLiteral("00:14 55"); }, 1000));
    time().advance(1200);
    QCOMPARE(shown(), QStringLiteral("00:14 54"));
    QCOMPARE(m_fake->sounds(), 0);
}

void ExamWindowTest::leadPublishesItsButtonsAndNothingAtStartUp()
{
    open(Role::Lead);
    QCoreApplication::processEvents();
    time().advance(100);
    QVERIFY(m_link->published.isEmpty());
    QCOMPARE(buttons(), QStringLiteral("+-- PAUSE"));

    QTest::mouseClick(namedControl<QPushButton>(*m_form, "btnStart"), Qt::LeftButton);
    QCOMPARE(m_link->published.size(), 1);
    const ExamState run = m_link->published.last();
    QCOMPARE(run.phase, ExamPhase::Running);
    QCOMPARE(run.minutes, 30);
    QVERIFY(qAbs(run.endsAtMs - (nowMs() + 30 * 60'000)) < 200);

    QTest::mouseClick(namedControl<QPushButton>(*m_form, "btnPause"), Qt::LeftButton);
    QCOMPARE(m_link->published.last().phase, ExamPhase::Paused);
    QVERIFY(qAbs(m_link->published.last().msLeft - (run.endsAtMs - nowMs())) < 200);
    QTest::mouseClick(namedControl<QPushButton>(*m_form, "btnPause"), Qt::LeftButton);
    QCOMPARE(m_link->published.last().phase, ExamPhase::Running);
    QVERIFY(qAbs(m_link->published.last().endsAtMs - run.endsAtMs) < 300);

    QTest::mouseClick(namedControl<QPushButton>(*m_form, "btnReset"), Qt::LeftButton);
    QCOMPARE(m_link->published.last().phase, ExamPhase::Set);
    scrollBar()->setValue(45);
    QCOMPARE(m_link->published.last().phase, ExamPhase::Set);
    QCOMPARE(m_link->published.last().minutes, 45);
    QCOMPARE(m_link->published.size(), 5);
}

// PAUSE pressed at every ms across a second's boundary on a machine so busy
// that 3 ms pass between two readings of the clock: the time left the office
// publishes lies in the second its clock shows, so the rooms show it too.
void ExamWindowTest::pauseOnABusyMachinePublishesTheSecondShown()
{
    for (int atMs = 980; atMs <= 1010; ++atMs) {
        open(Role::Lead);
        QCoreApplication::processEvents();
        QTest::mouseClick(namedControl<QPushButton>(*m_form, "btnStart"), Qt::LeftButton);
        time().advance(atMs);
        m_fake->msPerClockReading = 3;
        QTest::mouseClick(namedControl<QPushButton>(*m_form, "btnPause"), Qt::LeftButton);
        const ExamState paused = m_link->published.last();
        QCOMPARE(paused.phase, ExamPhase::Paused);
        const int shownSeconds = m_form->engine().state().Counter;
        QVERIFY2(paused.msLeft > (shownSeconds - 1) * 1000 && paused.msLeft <= shownSeconds * 1000,
                 qPrintable(QStringLiteral("PAUSE %1 ms after START: shows %2, publishes %3 ms")
                                .arg(atMs)
                                .arg(shownSeconds)
                                .arg(paused.msLeft)));
        cleanup();
    }
}

void ExamWindowTest::leadTakesARunningExamOver()
{
    open(Role::Lead);
    m_link->arrive(stateOf(ExamPhase::Running, 90, nowMs() + 50 * 60'000 + 500));
    QCOMPARE(shown(), QStringLiteral("00:50 01"));
    QCOMPARE(buttons(), QStringLiteral("-++ PAUSE"));
    QVERIFY(scrollBar()->isHidden());
    QVERIFY(m_link->published.isEmpty());  // taking over publishes nothing
    // The rooms did not confirm the end: the line says so until the
    // invigilator acts.
    m_link->linkUp(true);
    emit m_link->takeoverUnconfirmed({std::nullopt, 3, 1, 300'000});
    QCOMPARE(linkLine()->notice().kind, link_notice::Kind::Unconfirmed);
    QVERIFY2(linkLine()->notice().text.contains("1 of 3 rooms") &&
                 linkLine()->notice().text.contains("+300 s"),
             qPrintable(linkLine()->notice().text));
    QTest::mouseClick(namedControl<QPushButton>(*m_form, "btnPause"), Qt::LeftButton);
    QCOMPARE(m_link->published.last().phase, ExamPhase::Paused);
    QCOMPARE(m_link->published.last().minutes, 90);
    QCOMPARE(buttons(), QStringLiteral("-++ RESUME"));
    QCOMPARE(linkLine()->notice().kind, link_notice::Kind::Leading);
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
    emit m_link->roomStatusArrived(
        {QStringLiteral("room12"), true, QStringLiteral("00:29:50 running"),
         -7000.4, 6, QStringLiteral("1.0.0"), now - 1000},
        now);
    emit m_link->roomStatusArrived({QStringLiteral("room14"), true,
                                    QString(), 4500, 3, QStringLiteral("1.0.0"), now},
                                   now);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, RoomsWindow::Room)->text(), QStringLiteral("room12"));
    QVERIFY(table->item(0, RoomsWindow::Online)->text().startsWith("online since"));
    QCOMPARE(table->item(0, RoomsWindow::Shows)->text(), QStringLiteral("00:29:50 running"));
    QVERIFY(table->item(0, RoomsWindow::Offset)->text().startsWith("-7000 ms"));
    QCOMPARE(table->item(0, RoomsWindow::Version)->text(), QStringLiteral("1.0.0"));
    // The last will: offline, and the row stays.
    emit m_link->roomStatusArrived(
        {QStringLiteral("room12"), false, {}, 0, -1, {}, 0}, now + 5000);
    QCOMPARE(table->rowCount(), 2);
    QVERIFY(table->item(0, RoomsWindow::Online)->text().startsWith("offline since"));
    QCOMPARE(table->item(0, RoomsWindow::Shows)->text(), QStringLiteral("00:29:50 running"));
    // Back, its clock 7 s behind: online since the office heard it.
    const qint64 back = now + 20000;
    emit m_link->roomStatusArrived(
        {QStringLiteral("room12"), true, QStringLiteral("00:29:30 running"),
         7000, 6, QStringLiteral("1.0.0"), back - 7000},
        back);
    QCOMPARE(table->item(0, RoomsWindow::Online)->text(),
             QStringLiteral("online since ") +
                 QDateTime::fromMSecsSinceEpoch(back).toLocalTime().toString(QStringLiteral("HH:mm:ss")));
}

QColor ExamWindowTest::inkOfLinkLine() const
{
    const QImage shot = m_form->grab().toImage();
    const QRect area(linkLine()->mapTo(m_form.get(), QPoint()), linkLine()->size());
    QColor darkest = Qt::white;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < darkest.red() + darkest.green() + darkest.blue())
                darkest = c;
        }
    return darkest;
}

QStringList ExamWindowTest::spokenOfTheLink() const
{
    return m_fake->announced.filter(QStringLiteral("exam"));  // the countdown's own words name no exam
}

// A timer of its own draws nothing new: the strip above the clock stays white.
void ExamWindowTest::singleTimerDrawsNoLinkLine()
{
    fakes::FakeWindowServices fake;
    TForm9 form(fake.services());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.findChild<LinkNotice*>() == nullptr);
    const QImage shot = form.grab().toImage();
    int notWhite = 0;
    for (int y = 2; y < 48; ++y)
        for (int x = 2; x < 771; ++x)
            notWhite += shot.pixelColor(x, y) != QColor(Qt::white);
    QCOMPARE(notWhite, 0);
}

void ExamWindowTest::roomSeesItsLinkInTheWindowAndFullScreen()
{
    // The time of a loss in the locale's format; the zone is UTC (CMakeLists.txt).
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    open(Role::Follow);
    const QString waiting = QStringLiteral(
        "Waiting for the exam office — the timer starts when the office starts the exam");
    const QString following =
        QStringLiteral("Following the exam office (exam hall-b, room room12)");
    const QString lost = QStringLiteral(
        "Lost the exam office since 08:00 — the time shown goes on; "
        "tell the exams office if this stays");
    LinkNotice* line = linkLine();
    QVERIFY(line->isVisible());
    QCOMPARE(line->notice().text, waiting);
    // Above the clock, clear of every control of the layout.
    const QRect place(67, 8, 641, 36);
    QCOMPARE(line->geometry(), place);
    for (QObject* o : line->parentWidget()->children()) {
        auto* control = qobject_cast<QWidget*>(o);
        if (control && control != line)
            QVERIFY2(!control->geometry().intersects(place), qPrintable(control->objectName()));
    }
    const QColor grey = inkOfLinkLine();
    QVERIFY2(grey.red() < 160 && qAbs(grey.red() - grey.blue()) < 16, qPrintable(grey.name()));

    m_link->linkUp(true);
    QCOMPARE(line->notice().text, waiting);
    m_link->arrive(stateOf(ExamPhase::Running, 20, nowMs() + 600'400));
    QCOMPARE(line->notice().text, following);
    QVERIFY(spokenOfTheLink().isEmpty());

    m_link->down(QStringLiteral("The connection was lost."));
    QCOMPARE(line->notice().text, lost);
    const QColor amber = inkOfLinkLine();
    QVERIFY2(amber.red() - amber.blue() > 80, qPrintable(amber.name()));
    // A screen reader finds the line as a status bar with the link's own
    // words beside it, and hears the loss once.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(line);
    QCOMPARE(element->role(), QAccessible::StatusBar);
    QCOMPARE(element->text(QAccessible::Name), lost);
    QCOMPARE(element->text(QAccessible::Description), QStringLiteral("The connection was lost."));
    QCOMPARE(element->childCount(), 1);
    QCOMPARE(element->child(0)->role(), QAccessible::Notification);
    QCOMPARE(element->child(0)->text(QAccessible::Name), lost);
    QCOMPARE(spokenOfTheLink(), QStringList{lost});
    // Each failed retry reports the link down again: the line stays, and is not spoken again.
    m_link->down(QStringLiteral("Connection refused"));
    QCOMPARE(line->notice().text, lost);
    QCOMPARE(spokenOfTheLink().size(), 1);

    m_form->showFullScreenView();
    const QRect screen = m_form->screen()->geometry();
    QTRY_COMPARE(m_form->size(), screen.size());
    const double scale = std::min(screen.width() / 773.0, screen.height() / 503.0);
    QVERIFY(scale != 1.0);
    const auto edge = [scale](int x) { return int(std::lround(x * scale)); };
    QTRY_COMPARE(line->geometry(),
                 QRect(QPoint(edge(67), edge(8)), QPoint(edge(67 + 641) - 1, edge(8 + 36) - 1)));
    QVERIFY(line->isVisible());
    QVERIFY(line->geometry().bottom() < namedControl(*m_form, "ClockBackGround")->geometry().top());
    QCOMPARE(line->notice().text, lost);
    const QColor amberFull = inkOfLinkLine();
    QVERIFY2(amberFull.red() - amberFull.blue() > 80, qPrintable(amberFull.name()));

    m_link->linkUp(true);
    QCOMPARE(line->notice().text, following);
    QCOMPARE(spokenOfTheLink(),
             (QStringList{lost, QStringLiteral("Connected again: ") + following}));
    m_form->showWindowView();
    QTRY_COMPARE(line->geometry(), place);
}

void ExamWindowTest::officeSeesARefusalWithWhatToTellIT()
{
    open(Role::Lead);
    LinkNotice* line = linkLine();
    QCOMPARE(line->notice().text,
             QStringLiteral("Connecting to the exam link — the rooms follow once it is up"));
    m_link->linkUp(true);
    QCOMPARE(line->notice().text,
             QStringLiteral("Exam office of exam hall-b — the rooms follow this timer"));
    m_link->refuse(QStringLiteral("the broker refused the account \"room12\" and its password"));
    const QString refused = QStringLiteral(
        "Tell IT: the exam link refused the account room12 for exam hall-b (the broker refused "
        "the account \"room12\" and its password)");
    QCOMPARE(line->notice().text, refused);
    QCOMPARE(line->notice().tone, link_notice::Tone::Attention);
    m_link->refuse(QStringLiteral("the broker refused the account \"room12\" and its password"));
    QCOMPARE(spokenOfTheLink(), QStringList{refused});
    // The title keeps the link's own words too.
    QVERIFY(m_form->windowTitle().contains("refused the account \"room12\""));
}

QTEST_MAIN(ExamWindowTest)
#include "exam_window_test.moc"
