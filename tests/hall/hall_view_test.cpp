// The hall view on a real X screen (run_on_screen.sh starts it; SCREEN_SIZE
// says which size it must be): the digits measured on the screen, the
// details read back at a time of day the test sets, two papers with extra
// time run to their ends second by second, and a pause moving every finish.
// The window's clock and timers run on the test's fake time, which the test
// moves on: the run takes no real time.

#include <QAccessible>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <cmath>
#include <memory>

#include "exam_details_dialog.h"
#include "hall_digits.h"
#include "hall_view.h"
#include "tests/fakes/fake_window_services.h"
#include "tests/fakes/window_probe.h"
#include "tform9.h"

namespace {

// 2027-01-15, 09:00:00 UTC.
constexpr double nineOClock = 1.8e9 + 3600;

countdown::ExamDetails twoPapers()
{
    return {"Summer finals", "Centre 12345", {{"Mathematics", 90}, {"Physics", 105}}, {25}};
}

}  // namespace

class HallViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void digitsFillTheScreen_data();
    void digitsFillTheScreen();
    void detailsReadBack();
    void twoPapersEndOnTheirSeconds();
    void aPauseMovesEveryFinish();
    void keysSwitchAndLeave();
    void detailsDialog_data();
    void detailsDialog();

private:
    void open(int minutes, const countdown::ExamDetails& details);
    HallView& hall() const { return *m_form->hallView(); }
    QString label(const char* name) const
    {
        const QLabel* l = namedControl<QLabel>(hall(), name);
        return l->isVisible() ? l->text() : QString();
    }
    // The hall's last announcement: the name of the digits' one child.
    QString announced() const
    {
        QAccessibleInterface* digits =
            QAccessible::queryAccessibleInterface(namedControl<HallDigits>(hall(), "hallDigits"));
        return digits && digits->childCount() == 1 ? digits->child(0)->text(QAccessible::Name)
                                                   : QStringLiteral("(no notification)");
    }
    fakes::FakeTime& time() const { return m_fake->time; }
    // START, its moment kept as the exam's second 0.
    void pressStart();
    // Moves time on by whole seconds: the window's poll and the view's own
    // timer fire on the way.
    void runFor(int seconds);
    double examSecond() const { return time().wallClockSeconds() - m_startedAt; }
    // At the exam's second `at`, as the view shows it: its own timer fires a
    // millisecond or two after the second, never a poll's 10 ms late.
    static bool atSecond(double sound, double at) { return sound >= at && sound - at < 0.005; }
    // The sounds so far, each as the exam second it came at: "5400 5400 6000".
    QString sounds() const
    {
        QStringList seconds;
        for (const double at : m_sounds)
            seconds << QString::number(at, 'f', 0);
        return seconds.join(QLatin1Char(' '));
    }

    QRect m_screen;
    std::unique_ptr<fakes::FakeWindowServices> m_fake;
    double m_startedAt = 0;
    QList<double> m_sounds;  // exam seconds at each sound
    std::unique_ptr<TForm9> m_form;
};

void HallViewTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(QStringLiteral("%1x%2").arg(m_screen.width()).arg(m_screen.height()),
             qEnvironmentVariable("SCREEN_SIZE"));
    QCOMPARE(qEnvironmentVariable("TZ"), QStringLiteral("UTC"));
}

void HallViewTest::cleanup()
{
    m_form.reset();
    m_sounds.clear();
    m_fake.reset();
}

void HallViewTest::open(int minutes, const countdown::ExamDetails& details)
{
    m_fake = std::make_unique<fakes::FakeWindowServices>(nineOClock);
    WindowServices services = m_fake->services();
    services.playSystemSound = [this] { m_sounds << examSecond(); };
    StartSettings settings;
    settings.minutes = minutes;
    m_form = std::make_unique<TForm9>(services, settings);
    m_form->setExamDetails(details);
    m_form->showHallView();
    QVERIFY(QTest::qWaitForWindowExposed(&hall()));
    QTRY_COMPARE(hall().geometry(), m_screen);
    QTRY_COMPARE(m_form->engine().state().Counter, minutes * 60);
    QVERIFY(!m_form->isVisible());
}

void HallViewTest::pressStart()
{
    m_startedAt = time().wallClockSeconds();
    QTest::keyClick(hall().windowHandle(), Qt::Key_S);
    // Each reading after runFor() comes just after the view's own timer has
    // shown the second.
    time().advance(2);
}

void HallViewTest::runFor(int seconds)
{
    for (int left = seconds; left > 0; left -= 200) {
        time().advance(std::min(left, 200) * 1000);
        QCoreApplication::processEvents();
    }
}

void HallViewTest::digitsFillTheScreen_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("details");
    QTest::addColumn<QString>("digits");
    QTest::newRow("105 minutes: hours, minutes, seconds") << 105 << false << "1:45:00";
    QTest::newRow("45 minutes: minutes and seconds") << 45 << false << "45:00";
    QTest::newRow("one paper with every detail shown") << 90 << true << "1:30:00";
}

// The digits' height on the screen, from the rows that hold their light ink.
void HallViewTest::digitsFillTheScreen()
{
    QFETCH(int, minutes);
    QFETCH(bool, details);
    QFETCH(QString, digits);
    countdown::ExamDetails shown;
    if (details)
        shown = {"Summer finals", "Centre 12345", {}, {25, 50}};
    open(minutes, shown);
    QTest::keyClick(hall().windowHandle(), Qt::Key_S);
    QCOMPARE(m_form->engine().runState(), countdown::RunState::Running);
    QTRY_COMPARE(hall().face().digits, digits);
    QTRY_VERIFY(!label("hallTimes").isEmpty());
    QTest::qWait(200);

    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QCOMPARE(shot.size(), m_screen.size());
    const auto* box = namedControl<HallDigits>(hall(), "hallDigits");
    const QRect area(box->mapTo(&hall(), QPoint(0, 0)) + hall().geometry().topLeft(), box->size());
    int top = -1;
    int bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); x += 2)
            if (qGray(shot.pixel(x, y)) > 200) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    const int height = bottom - top + 1;
    QVERIFY2(top >= 0, "no digits on the screen");
    qInfo("digits %d px high on a screen %d px high", height, m_screen.height());
    QVERIFY2(height >= 0.35 * m_screen.height(),
             qPrintable(QStringLiteral("digits %1 px high on a screen %2 px high")
                            .arg(height).arg(m_screen.height())));
    QVERIFY2(std::abs(height - box->inkRect().height()) <= 3, "the ink drawn is the outline's");
    // Nothing else of the view is cut off for it.
    if (details) {
        QCOMPARE(label("hallTitle"), QStringLiteral("Summer finals"));
        QVERIFY(namedControl<QLabel>(hall(), "hallTimes")->geometry().bottom() < hall().height());
    }
}

// START at 09:00:00 and a quarter on the test's clock, on a UTC machine.
void HallViewTest::detailsReadBack()
{
    open(90, {"Summer finals", "Centre 12345", {}, {25}});
    QCOMPARE(label("hallTimeOfDay"), QStringLiteral("09:00:00"));
    QCOMPARE(label("hallStatus"), QStringLiteral("Not started"));
    time().advance(250);
    pressStart();
    runFor(754);
    QCOMPARE(label("hallCentre"), QStringLiteral("Centre 12345"));
    QCOMPARE(label("hallTitle"), QStringLiteral("Summer finals"));
    QCOMPARE(label("hallDate"), QStringLiteral("Friday, 15 January 2027"));
    QCOMPARE(label("hallTimeOfDay"), QStringLiteral("09:12:34"));
    QCOMPARE(label("hallTimes"),
             QStringLiteral("Started 09:00:00 \u00b7 finish 10:30:00, +25 % 10:52:30"));
    QCOMPARE(label("hallStatus"), QString());
    QCOMPARE(hall().face().digits, QStringLiteral("1:17:26"));
    // The window shows the same second.
    QCOMPARE(clockShown(*m_form), QStringLiteral("01:17 26"));
}

// 90 and 105 minutes with 25 %: the run lasts 105 minutes with its own
// signals; the first paper's finish and each extra-time finish ring once.
void HallViewTest::twoPapersEndOnTheirSeconds()
{
    open(105, twoPapers());
    pressStart();
    QCOMPARE(hall().face().rows.size(), 2);
    QCOMPARE(label("hallRow1"),
             QStringLiteral("Mathematics \u2014 finish 10:30:00, +25 % 10:52:30 \u2014 1:30:00 left"));
    QCOMPARE(label("hallRow2"),
             QStringLiteral("Physics \u2014 finish 10:45:00, +25 % 11:11:15 \u2014 1:45:00 left"));
    QCOMPARE(namedControl<QLabel>(hall(), "hallRow1")->accessibleName(),
             QStringLiteral("Mathematics, finish 10:30:00, +25 % 10:52:30, 1 hour 30 minutes left"));

    runFor(5399);
    QCOMPARE(label("hallRow1"), QStringLiteral(
        "Mathematics \u2014 finish 10:30:00, +25 % 10:52:30 \u2014 00:01 left"));
    QCOMPARE(sounds(), QString());
    runFor(1);
    // The first paper's finish, and the run's 15 minutes left, at one second.
    QCOMPARE(sounds(), QStringLiteral("5400 5400"));
    QCOMPARE(label("hallRow1"), QStringLiteral(
        "Mathematics \u2014 finish 10:30:00, +25 % 10:52:30 \u2014 finished; extra time: 22:30 left"));
    QCOMPARE(hall().face().digits, QStringLiteral("15:00"));
    QCOMPARE(announced(), QStringLiteral("Finished: Mathematics"));
    // Red from 15 minutes.
    QCOMPARE(hall().face().ink, QColor(255, 0, 0));

    runFor(600);
    QCOMPARE(sounds(), QStringLiteral("5400 5400 6000"));
    // Yellow on red from 5 minutes.
    QCOMPARE(hall().face().ink, QColor(255, 255, 0));
    QCOMPARE(hall().face().paper, QColor(255, 0, 0));

    runFor(300);
    QCOMPARE(m_form->engine().runState(), countdown::RunState::Ended);
    QCOMPARE(label("hallStatus"), QStringLiteral("Extra time"));
    QCOMPARE(hall().face().digits, QStringLiteral("26:15"));
    QCOMPARE(announced(), QStringLiteral("Extra time"));

    runFor(449);
    // The run's end signal: five sounds from its second, 1.5 s apart.
    QCOMPARE(m_sounds.size(), 3 + 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(std::lround(m_sounds[3 + i] * 1000), 6'300'010L + i * 1500L);
    runFor(1);
    QCOMPARE(m_sounds.size(), 9);
    // The first paper's extra time.
    QVERIFY2(atSecond(m_sounds.last(), 6750), qPrintable(QString::number(m_sounds.last(), 'f', 3)));
    QCOMPARE(announced(), QStringLiteral("Finished: Mathematics +25 %"));
    QCOMPARE(label("hallRow1"), QStringLiteral(
        "Mathematics \u2014 finish 10:30:00, +25 % 10:52:30 \u2014 finished"));

    runFor(1124);
    QCOMPARE(m_sounds.size(), 9);
    QCOMPARE(hall().face().digits, QStringLiteral("00:01"));
    runFor(1);
    QCOMPARE(m_sounds.size(), 10);
    // The second paper's extra time.
    QVERIFY2(atSecond(m_sounds.last(), 7875), qPrintable(QString::number(m_sounds.last(), 'f', 3)));
    QCOMPARE(label("hallStatus"), QStringLiteral("Time is up"));
    QCOMPARE(announced(), QStringLiteral("Time is up"));
    runFor(120);
    // Nothing rings after the last finish.
    QCOMPARE(m_sounds.size(), 10);
}

// PAUSE 1000 s in for 7 minutes: every finish, standard and extra, 7 minutes later.
void HallViewTest::aPauseMovesEveryFinish()
{
    open(105, twoPapers());
    pressStart();
    runFor(1000);
    QCOMPARE(hall().face().digits, QStringLiteral("1:28:20"));
    QTest::keyClick(hall().windowHandle(), Qt::Key_P);
    QCOMPARE(m_form->engine().runState(), countdown::RunState::Paused);
    QCOMPARE(label("hallStatus"), QStringLiteral("Paused at 09:16:40"));
    const QString before = label("hallRow1") + label("hallRow2");

    runFor(7 * 60);
    QCOMPARE(label("hallStatus"), QStringLiteral("Paused at 09:16:40"));
    QCOMPARE(hall().face().digits, QStringLiteral("1:28:20"));
    // Moved only on RESUME.
    QCOMPARE(label("hallRow1") + label("hallRow2"), before);
    QCOMPARE(label("hallTimeOfDay"), QStringLiteral("09:23:40"));

    QTest::keyClick(hall().windowHandle(), Qt::Key_P);
    QCOMPARE(m_form->engine().runState(), countdown::RunState::Running);
    QCOMPARE(label("hallStatus"), QString());
    QCOMPARE(label("hallRow1"),
             QStringLiteral("Mathematics \u2014 finish 10:37:00, +25 % 10:59:30 \u2014 1:13:20 left"));
    QCOMPARE(label("hallRow2"),
             QStringLiteral("Physics \u2014 finish 10:52:00, +25 % 11:18:15 \u2014 1:28:20 left"));
    QCOMPARE(label("hallTimes"), QStringLiteral("Started 09:00:00"));

    // The moved finishes ring on their new seconds.
    runFor(4399);
    QCOMPARE(sounds(), QString());
    runFor(1);
    QCOMPARE(sounds(), QStringLiteral("5820 5820"));
}

void HallViewTest::keysSwitchAndLeave()
{
    open(30, {});
    QWindow* view = hall().windowHandle();
    QTest::keyClick(view, Qt::Key_S);
    QCOMPARE(buttonStates(*m_form), QStringLiteral("-++ PAUSE"));
    QTest::keyClick(view, Qt::Key_P);
    QCOMPARE(buttonStates(*m_form), QStringLiteral("-++ RESUME"));
    QTest::keyClick(view, Qt::Key_R);
    QCOMPARE(buttonStates(*m_form), QStringLiteral("+-- PAUSE"));
    QCOMPARE(label("hallStatus"), QStringLiteral("Not started"));

    QTest::keyClick(view, Qt::Key_Escape);
    QTRY_VERIFY(m_form->isVisible());
    QVERIFY(!m_form->isHallView());
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->size(), QSize(TForm9::clientWidth, TForm9::clientHeight));

    QTest::keyClick(m_form->windowHandle(), Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(m_form->isHallView());
    QTRY_VERIFY(!m_form->isVisible());
    QTest::keyClick(hall().windowHandle(), Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(m_form->isVisible());
    QVERIFY(!m_form->isHallView());
}

void HallViewTest::detailsDialog_data()
{
    QTest::addColumn<QString>("paper1");  // title=minutes
    QTest::addColumn<QString>("paper2");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("problem");  // empty: accepted
    QTest::newRow("two papers, two extra times") << "Maths=90" << "Physics=105" << "25, 50" << "";
    QTest::newRow("no papers: the run is the paper") << "=0" << "=0" << "" << "";
    QTest::newRow("a paper without a title") << "=90" << "=0" << "" << "Each paper needs a title";
    QTest::newRow("a title without minutes") << "Maths=0" << "=0" << "" << "Each paper needs a title";
    QTest::newRow("extra time not a number") << "Maths=90" << "=0" << "a lot" << "Extra times are whole";
    QTest::newRow("extra time twice") << "Maths=90" << "=0" << "25,25" << "Extra times are whole";
    QTest::newRow("extra time past 200 %") << "Maths=90" << "=0" << "250" << "Extra times are whole";
}

// The office's dialog takes what the command line takes and refuses the rest with a line.
void HallViewTest::detailsDialog()
{
    QFETCH(QString, paper1);
    QFETCH(QString, paper2);
    QFETCH(QString, extra);
    QFETCH(QString, problem);
    ExamDetailsDialog dialog({"Finals", "Centre 1", {{"Old", 30}}, {10}});
    QCOMPARE(namedControl<QLineEdit>(dialog, "paperTitle1")->text(), QStringLiteral("Old"));
    QCOMPARE(namedControl<QSpinBox>(dialog, "paperMinutes1")->value(), 30);
    QCOMPARE(namedControl<QLineEdit>(dialog, "extraTimes")->text(), QStringLiteral("10"));
    int i = 1;
    for (const QString& paper : {paper1, paper2}) {
        namedControl<QLineEdit>(dialog, qPrintable(QStringLiteral("paperTitle%1").arg(i)))
            ->setText(paper.section(QLatin1Char('='), 0, 0));
        namedControl<QSpinBox>(dialog, qPrintable(QStringLiteral("paperMinutes%1").arg(i)))
            ->setValue(paper.section(QLatin1Char('='), 1).toInt());
        ++i;
    }
    namedControl<QLineEdit>(dialog, "extraTimes")->setText(extra);
    dialog.accept();
    const QString said = namedControl<QLabel>(dialog, "detailsProblem")->text();
    QCOMPARE(dialog.result(), problem.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QVERIFY2(problem.isEmpty() ? said.isEmpty() : said.startsWith(problem), qPrintable(said));
    if (problem.isEmpty() && paper1 == QStringLiteral("Maths=90")) {
        const countdown::ExamDetails got = dialog.details();
        QCOMPARE(got.papers.size(), std::size_t(2));
        QCOMPARE(got.papers[1], (countdown::Paper{"Physics", 105}));
        QCOMPARE(got.extraPercents, (std::vector<int>{25, 50}));
        QCOMPARE(got.title, std::string("Finals"));
    }
}

QTEST_MAIN(HallViewTest)
#include "hall_view_test.moc"
