/*
 * Drives a countdown window, TForm9, through its real controls while fake services supply its
 * time, sounds and page opening. A fresh fake and a fresh form are built before a test, so no run,
 * colour or sound count carries over. Tests click or drag, move the fake time by exact
 * milliseconds, and then read back digits, button states, geometry, painted pixels or what the
 * fake recorded. The fake has two clocks to steer: advance lets timers fire as time passes, while
 * jumpClock moves the clock the countdown is measured against. Painting is checked on grabbed
 * images, so those tests scale their coordinates by the device pixel ratio.
 */
#include <QtMath>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <memory>

#include "tests/fakes/fake_window_services.h"
#include "tests/fakes/window_probe.h"
#include "app_resources.h"
#include "engine_timer.h"
#include "tform9.h"
#include "picture.h"
#include "shape.h"
#include "text_label.h"

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every test function, and again around each data row,
    // so a row never sees the window another row has changed.
    void init();
    void cleanup();

    // A slot ending in _data is not run as a test; Qt Test calls it first to fill the table that
    // the slot of the same name reads with QFETCH.
    void geometry_data();
    void geometry();
    void captionFlagsAndSize();
    void programsTimersArePreciseQTimers();
    void enablingARunningTimerKeepsItsTime();
    void startUpState();
    void scrollBarSetsTheMinutes_data();
    void scrollBarSetsTheMinutes();
    void runPauseResumeReset();
    void endDisablesPauseAndResetRestoresTheLayout();
    void colourPhasesOnScreen();
    void stripLinesFollowTheScrollBar();
    void bannerChangesOnceAfterFiveSeconds();
    void soundIsReadiedHalfAMinuteIntoARun();
    void doubleClickOnTheStripOpensTheMakersPage();
    void pictureFitting_data();
    void pictureFitting();
    void logoIsFittedAndTransparent();
    void logoIsDrawnAgainForAnotherBox();
    void highDpiKeepsProportions();
    void blueFrameOnEveryEdge();
    void shapeOutlineInsideItsBounds_data();
    void shapeOutlineInsideItsBounds();
    void logoHintAfterTheMouseRests();

private:
    template <typename T>
    T* child(const char* name) const
    {
        // Dereferences m_form, so it must not be called between a reset of the form and the next
        // init. Pointers obtained here dangle once the form is reset.
        return namedControl<T>(*m_form, name);
    }
    QString shown() const { return clockShown(*m_form); }
    // Three signs and a caption: "+-- PAUSE" before a run, "-++ PAUSE" during one, "--+ PAUSE" at
    // zero. The signs stand for START, PAUSE and RESET, with + for enabled; the caption is the one
    // that turns to RESUME.
    QString buttons() const { return buttonStates(*m_form); }
    void jumpTo(int counter);  // moves the clock so the run catches up to this value
    QColor pixelIn(const char* name, QPoint at) const;
    fakes::FakeTime& time() { return m_fake->time; }

    std::unique_ptr<fakes::FakeWindowServices> m_fake;
    std::unique_ptr<TForm9> m_form;  // after m_fake: it goes first
};

void WindowTest::init()
{
    // The old form has to go before the next line replaces its fake. Member order settles only the
    // destruction of the test object, not this assignment. After cleanup the pointer is already
    // null and the reset does nothing.
    m_form.reset();
    m_fake = std::make_unique<fakes::FakeWindowServices>();
    m_form = std::make_unique<TForm9>(m_fake->services());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Keeps the event loop turning until the start value shows, so tests begin from 30 minutes, a
    // Counter of 1800.
    QTRY_COMPARE(shown(), QStringLiteral("00:30 00"));
}

void WindowTest::cleanup()
{
    // Also fine for tests that have already reset the form themselves, since resetting a null
    // pointer does nothing. The fake stays until the next init.
    m_form.reset();
}

// Works only downwards and only while a run is being polled. From 60, jumpTo(0) moves the clock by
// 60 seconds and then advances until the polls have counted them off. The wait ends at or below
// the target. A failed QVERIFY here leaves just this helper; the calling test goes on, though it
// is marked as failed.
void WindowTest::jumpTo(int counter)
{
    const int now = m_form->engine().state().Counter;
    time().jumpClock(now - counter);
    // The poll catches up one second at a time.
    QVERIFY(time().advanceUntil([&] { return m_form->engine().state().Counter <= counter; },
                                30000));
}

// Takes a point in the control's own layout coordinates. The whole form is grabbed, not the
// control, so the colour includes whatever is painted over it. For {20, 190} in ClockBackGround
// the form point is (67 + 1 + 20, 48 + 1 + 190) = (88, 239), and at a ratio of 2 the image pixel
// is (176, 478).
QColor WindowTest::pixelIn(const char* name, QPoint at) const
{
    const QWidget* w = child<QWidget>(name);
    const QImage shot = m_form->grab().toImage();
    const QPoint p = w->mapTo(m_form.get(), at) * shot.devicePixelRatio();
    return shot.pixelColor(p);
}

// Rectangles are relative to the named parent, in layout pixels, so moving a panel changes one row
// and not those of its children.
void WindowTest::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    const auto row = [](const char* name, const char* parent, QRect r) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << r;
    };
    // The two horizontal shapes span the full 773 pixels and own the corners; the vertical ones
    // run from y = 1 to y = 501 between them. Panel1 fills the 771 x 501 left inside.
    row("Shape4", "Form9", {0, 0, 773, 1});
    row("Shape3", "Form9", {0, 502, 773, 1});
    row("Shape2", "Form9", {0, 1, 1, 501});
    row("Shape1", "Form9", {772, 1, 1, 501});
    row("Panel1", "Form9", {1, 1, 771, 501});
    row("ClockBackGround", "Panel1", {67, 48, 641, 209});
    row("txtDOT", "Panel1", {296, 48, 44, 179});
    row("hour0", "Panel1", {96, 64, 80, 179});
    row("hour1", "Panel1", {200, 64, 80, 179});
    row("minute0", "Panel1", {372, 64, 80, 179});
    row("minute1", "Panel1", {470, 64, 80, 179});
    row("second0", "Panel1", {571, 120, 48, 109});
    row("second1", "Panel1", {633, 120, 48, 109});
    row("btnReset", "Panel1", {67, 289, 144, 57});
    row("btnPause", "Panel1", {264, 289, 144, 57});
    row("btnStart", "Panel1", {475, 289, 233, 113});
    // The strip ends flush with Panel1: 425 + 76 = 501, and across it 67 + 704 = 771. Within
    // Panel3 the address line meets the scroll bar at 27 + 32 = 59, and the bar ends at 59 + 17 =
    // 76.
    row("Panel2", "Panel1", {0, 425, 771, 76});
    row("imgLogo", "Panel2", {0, 0, 67, 76});
    row("Panel3", "Panel2", {67, 0, 704, 76});
    row("txtGPU", "Panel3", {0, 0, 704, 32});
    row("txtWebAddr", "Panel3", {0, 27, 704, 32});
    row("sbSetClock", "Panel3", {0, 59, 704, 17});
}

void WindowTest::geometry()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    // The temporary byte array lives until the end of the full expression, so the pointer is valid
    // for the lookup but must not be stored.
    const QWidget* w = child<QWidget>(name.toLatin1().constData());
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->geometry(), rect);
    // isVisible is true only if the ancestors are shown too, which init has seen to.
    QVERIFY(w->isVisible());
}

void WindowTest::captionFlagsAndSize()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Talvenor\u3000倒數計時器"));
    QCOMPARE(m_form->size(), QSize(773, 503));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);

    // Painting order inside the clock: rectangle, colon, minutes, hours, seconds.
    QStringList order;
    // children() lists sibling widgets from the bottom of the stack up, so creating or raising
    // controls in another order changes what covers what. Children that are not widgets are
    // skipped before the first eight names are compared.
    for (const QObject* o : child<QWidget>("Panel1")->children())
        if (o->isWidgetType())
            order << o->objectName();
    QCOMPARE(order.mid(0, 8), QStringList({"ClockBackGround", "txtDOT", "minute0", "minute1",
                                           "hour1", "hour0", "second1", "second0"}));

    const auto font = [this](const char* n) { return child<QWidget>(n)->font(); };
    // family() returns the name that was asked for, not the font the system found, so these checks
    // hold on machines without the fonts.
    QCOMPARE(font("hour0").family(), QStringLiteral("Times New Roman"));
    // pixelSize() is -1 for a font set in points, so this also requires sizes that do not vary
    // with the screen's DPI.
    QCOMPARE(font("hour0").pixelSize(), 160);
    QCOMPARE(font("second1").pixelSize(), 96);
    QCOMPARE(font("btnStart").family(), QStringLiteral("Tahoma"));
    QCOMPARE(font("btnStart").pixelSize(), 32);
    QCOMPARE(font("txtGPU").family(), QStringLiteral("DFKai-SB"));
    QCOMPARE(font("txtWebAddr").family(), QStringLiteral("Ebrima"));
    QCOMPARE(font("txtWebAddr").pixelSize(), 24);

    // Centred on the primary screen at the first showing.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The frame is included, and the whole screen is used without deducting task bars. A frame 773
    // wide on a screen 1920 wide starts at (1920 - 773) / 2 = 573; the lower bound of 0 keeps the
    // title bar reachable on a screen smaller than the window.
    const QRect outer = m_form->frameGeometry();
    QCOMPARE(outer.left(), std::max(0, (screen.width() - outer.width()) / 2));
    QCOMPARE(outer.top(), std::max(0, (screen.height() - outer.height()) / 2));

    QCOMPARE(time().timer("timGO").interval(), 10);
    QCOMPARE(time().timer("timBeep").interval(), 10);
    QCOMPARE(time().timer("timGPU").interval(), 5000);
}

// The program's services give the window QTimers as before: named as the
// layout names them, precise, at their intervals; only the banner's runs
// from the start.
void WindowTest::programsTimersArePreciseQTimers()
{
    m_form.reset();
    WindowServices services = m_fake->services();
    // Only the timer factory is the real one; everything else stays with the fake.
    services.makeTimer = WindowServices::system().makeTimer;
    TForm9 form(services);
    // The first element spells out std::tuple so that the type of the list can be deduced; the
    // bare braces after it take the same type.
    for (const auto& [name, interval, active] :
         {std::tuple{"timGO", 10, false}, {"timBeep", 10, false}, {"timGPU", 5000, true}}) {
        const auto* timer = form.findChild<QTimer*>(QString::fromLatin1(name));
        QVERIFY2(timer, name);
        QCOMPARE(timer->interval(), interval);
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QVERIFY(!timer->isSingleShot());
        QCOMPARE(timer->isActive(), active);
    }
    // An exact count, so a fourth QTimer added anywhere below the form fails here.
    QCOMPARE(form.findChildren<QTimer*>().size(), 3);
}

// Enabling the poll again while it runs must not put its next firing off,
// or a run polled from two places would count late.
void WindowTest::enablingARunningTimerKeepsItsTime()
{
    // Uses its own fake time, apart from the window's, so nothing but this one timer can fire.
    fakes::FakeTime fake;
    QObject owner;
    int fired = 0;
    EngineTimer timer(fake.windowTimers()(&owner, QStringLiteral("poll"), false, [&] { ++fired; }),
                      10, false);
    timer.setEnabled(true);
    fake.advance(7);
    // Must leave the schedule alone: 7 + 3 = 10 ms brings the first firing. Had the interval begun
    // again here, it would come at 17 ms and fired would still be 0 below.
    timer.setEnabled(true);
    fake.advance(3);
    QCOMPARE(fired, 1);
    // Switched off and on at 10 ms, the timer is next due at 20 ms: nothing more at 19, the second
    // firing at 20.
    timer.setEnabled(false);
    timer.setEnabled(true);  // enabled anew: a whole interval from now
    fake.advance(9);
    QCOMPARE(fired, 1);
    fake.advance(1);
    QCOMPARE(fired, 2);
}

void WindowTest::startUpState()
{
    QCOMPARE(shown(), QStringLiteral("00:30 00"));
    QCOMPARE(buttons(), QStringLiteral("+-- PAUSE"));
    QVERIFY(child<QScrollBar>("sbSetClock")->isVisible());
    QCOMPARE(child<QScrollBar>("sbSetClock")->value(), 30);
    QVERIFY(!time().timer("timGO").isActive());
    // The keyboard order: scroll bar, START, PAUSE, RESET.
    for (const char* n : {"btnStart", "btnPause", "btnReset"})
        child<QWidget>(n)->setEnabled(true);
    // The buttons were enabled by hand because Tab passes over disabled controls. Starting from
    // the scroll bar and ending on it shows that the chain closes.
    child<QWidget>("sbSetClock")->setFocus();
    for (const char* n : {"btnStart", "btnPause", "btnReset", "sbSetClock"}) {
        // The key goes to whichever control has the focus now, since each Tab moves it on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(n));
    }
    // The enabled buttons are a state the program would not be in, so the rest of the test starts
    // with a new window.
    m_form.reset();
    init();
    // Further activations apply nothing again.
    child<QScrollBar>("sbSetClock")->setValue(31);
    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers at once and does not take ownership, which is why the event may live on
    // the stack.
    QApplication::sendEvent(m_form.get(), &activate);
    time().advance(1100);
    QVERIFY(m_form->engine().state().Counter < 31 * 60);
}

// Covers both ends of the bar's range, 1 and 180 minutes, the latter also carrying minutes into
// hours: 180 gives 03:00 and not 180:00.
void WindowTest::scrollBarSetsTheMinutes_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("digits");
    QTest::newRow("45 minutes") << 45 << "00:45 00";
    QTest::newRow("180 minutes") << 180 << "03:00 00";
    QTest::newRow("1 minute") << 1 << "00:01 00";
}

void WindowTest::scrollBarSetsTheMinutes()
{
    QFETCH(int, minutes);
    QFETCH(QString, digits);
    auto* bar = child<QScrollBar>("sbSetClock");
    // As a drag moves the thumb: the digits follow before any release.
    bar->setSliderDown(true);
    // Moving the position while the slider is held down is what a drag does; calling setValue
    // would not show whether the digits follow before the release.
    bar->setSliderPosition(minutes);
    QCOMPARE(shown(), digits);
    bar->setSliderDown(false);
    // The engine counts in seconds, so 45 minutes must arrive as 2700.
    QCOMPARE(m_form->engine().state().Counter, minutes * 60);
    QCOMPARE(buttons(), QStringLiteral("+-- PAUSE"));
}

void WindowTest::runPauseResumeReset()
{
    auto* bar = child<QScrollBar>("sbSetClock");
    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    QCOMPARE(buttons(), QStringLiteral("-++ PAUSE"));
    // isHidden asks whether the bar itself was hidden, whatever the state of its parents.
    QVERIFY(bar->isHidden());
    // Stops one millisecond short of a full second, so the pair of checks pins the first change to
    // exactly 1000 ms.
    time().advance(999);
    QCOMPARE(shown(), QStringLiteral("00:30 00"));
    time().advance(1);
    QCOMPARE(shown(), QStringLiteral("00:29 59"));

    QTest::mouseClick(child<QPushButton>("btnPause"), Qt::LeftButton);
    QCOMPARE(buttons(), QStringLiteral("-++ RESUME"));
    const QString paused = shown();
    time().jumpClock(120);  // a long pause counts nothing off
    // The clock jump alone changes nothing on screen until time passes, so 300 ms are given for
    // any poll to act on it. Counted in, the 120 seconds would turn 00:29 59 into 00:27 59.
    time().advance(300);
    QCOMPARE(shown(), paused);

    QTest::mouseClick(child<QPushButton>("btnPause"), Qt::LeftButton);
    QCOMPARE(buttons(), QStringLiteral("-++ PAUSE"));
    // Less than a second after RESUME, so the digits must still be those of the pause. The two
    // minutes spent paused must not be caught up now either.
    time().advance(300);
    QVERIFY(m_form->engine().state().Counter >= 1800 - 3);
    QCOMPARE(shown(), paused);

    QTest::mouseClick(child<QPushButton>("btnPause"), Qt::LeftButton);  // paused again
    // RESET from a pause must also bring the caption back from RESUME to PAUSE.
    QTest::mouseClick(child<QPushButton>("btnReset"), Qt::LeftButton);
    QCOMPARE(buttons(), QStringLiteral("+-- PAUSE"));
    QCOMPARE(shown(), QStringLiteral("00:30 00"));
    QVERIFY(bar->isVisible());
    QVERIFY(!time().timer("timGO").isActive());
}

void WindowTest::endDisablesPauseAndResetRestoresTheLayout()
{
    // One minute is the shortest run the bar allows, and it lies wholly in the last colour phase,
    // which gives RESET colours to restore.
    child<QScrollBar>("sbSetClock")->setValue(1);
    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    jumpTo(0);
    QCOMPARE(shown(), QStringLiteral("00:00 00"));
    QCOMPARE(buttons(), QStringLiteral("--+ PAUSE"));
    time().advance(9);
    QCOMPARE(m_fake->sounds(), 0);
    time().advance(1);
    QCOMPARE(m_fake->sounds(), 1);  // the first of five comes 10 ms after zero

    // Nothing takes the countdown below zero.
    QTest::mouseClick(child<QPushButton>("btnPause"), Qt::LeftButton);
    // Longer than a second, so a count still running would reach -1. PAUSE is disabled at zero and
    // the click on it must have no effect.
    time().advance(1200);
    QCOMPARE(m_form->engine().state().Counter, 0);

    // RESET while the end signal plays: the sounds play on, the controls return.
    QTest::mouseClick(child<QPushButton>("btnReset"), Qt::LeftButton);
    QCOMPARE(buttons(), QStringLiteral("+-- PAUSE"));
    // Back to the minute chosen on the bar, not to the 30 minutes of the start.
    QCOMPARE(shown(), QStringLiteral("00:01 00"));
    QCOMPARE(child<TextLabel>("hour0")->fontColour(), QColor(Qt::blue));
    QCOMPARE(child<TextLabel>("txtDOT")->backgroundColour(), QColor(Qt::white));
    QCOMPARE(child<Shape>("ClockBackGround")->fill(), QColor(Qt::white));
    QCOMPARE(child<Shape>("ClockBackGround")->outline(), QColor(Qt::blue));
    // Four gaps of 1.5 s take 6 s, so 8000 ms leaves room for all five sounds. The 1600 ms that
    // follow exceed one more gap and would let a sixth be heard.
    QVERIFY(time().advanceUntil([this] { return m_fake->sounds() == 5; }, 8000));
    time().advance(1600);
    QCOMPARE(m_fake->sounds(), 5);
    // 1.5 s apart, on the window's own beep timer.
    for (int i = 1; i < 5; ++i)
        QCOMPARE(std::lround((m_fake->soundsAt[i] - m_fake->soundsAt[i - 1]) * 1000), 1500L);
}

void WindowTest::colourPhasesOnScreen()
{
    struct Phase {
        int counter;
        QColor digits, fill, outline;
    };
    // 16 minutes is 960 seconds, just above the change at 900, so one run passes through all three
    // phases.
    child<QScrollBar>("sbSetClock")->setValue(16);
    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    // Waits for the first counted second, so that the jumps below start from a run that is being
    // polled.
    QVERIFY(time().advanceUntil([this] { return m_form->engine().state().Counter < 960; }, 1000));
    for (const Phase& p : {Phase{950, Qt::blue, Qt::white, Qt::blue},
                           Phase{899, Qt::red, Qt::white, Qt::red},
                           Phase{299, Qt::yellow, Qt::red, Qt::red}}) {
        jumpTo(p.counter);
        const QString at = QString::number(p.counter);
        // The point (20, 190) lies left of the first digit, whose label starts 29 pixels in, and
        // well inside the outline, so it shows pure fill. The point (1, 1) is within the 3-pixel
        // outline.
        QTRY_COMPARE(pixelIn("ClockBackGround", {20, 190}), p.fill);
        QCOMPARE(pixelIn("ClockBackGround", {1, 1}), p.outline);
        // The digits: some pixels of the ones-of-hours "0" are in the digit colour.
        const QWidget* digit = child<QWidget>("hour1");
        // The label's geometry is relative to Panel1, which sits at (1, 1) in the form, hence the
        // shift. Grabbing that part of the form shows the digit over its real background.
        const QImage shot = m_form->grab(digit->geometry().translated(1, 1)).toImage();
        int inColour = 0;
        // Counts exact matches only. Smoothed edge pixels have mixed colours and the glyph depends
        // on the installed fonts, so the test asks for more than 200 pixels and not for a fixed
        // number.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                inColour += shot.pixelColor(x, y) == p.digits;
        QVERIFY2(inColour > 200, qPrintable(at));
    }
    QCOMPARE(m_fake->sounds(), 2);  // at 900 and at 300
}

void WindowTest::stripLinesFollowTheScrollBar()
{
    auto* web = child<QWidget>("txtWebAddr");
    auto* bar = child<QWidget>("sbSetClock");
    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    // With the scroll bar hidden, the address line moves down by the bar's 17 pixels, from 27 to
    // 44, and ends at the strip's bottom: 44 + 32 = 76.
    QCOMPARE(web->geometry(), QRect(0, 44, 704, 32));
    QTest::mouseClick(child<QPushButton>("btnReset"), Qt::LeftButton);
    QCOMPARE(web->geometry(), QRect(0, 27, 704, 32));
    QCOMPARE(bar->geometry(), QRect(0, 59, 704, 17));
}

void WindowTest::bannerChangesOnceAfterFiveSeconds()
{
    auto* banner = child<TextLabel>("txtGPU");
    QCOMPARE(banner->text(), QStringLiteral("支持GPU通用公共授權"));
    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    // Five seconds after the window was made, whatever START does.
    time().advance(4999);
    QCOMPARE(banner->text(), QStringLiteral("支持GPU通用公共授權"));
    time().advance(1);
    QCOMPARE(banner->text(), QStringLiteral("Talvenor"));
    // A stopped timer is what makes the change happen once; left running, it would fire again
    // every five seconds.
    QVERIFY(!time().timer("timGPU").isActive());
}

// The sound library loads well before the first sound, never at start-up;
// a window gone by then readies nothing.
void WindowTest::soundIsReadiedHalfAMinuteIntoARun()
{
    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    time().advance(29'999);
    QCOMPARE(m_fake->soundPreparations, 0);
    time().advance(1);
    QCOMPARE(m_fake->soundPreparations, 1);

    // RESET comes first because START is disabled during a run. The second run is then cut off by
    // destroying the window, and twice the waiting time passes without another preparation.
    QTest::mouseClick(child<QPushButton>("btnReset"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    m_form.reset();
    time().advance(60'000);
    QCOMPARE(m_fake->soundPreparations, 1);
}

void WindowTest::doubleClickOnTheStripOpensTheMakersPage()
{
    // Single clicks come first, while the list of opened pages is still empty, so that they are
    // shown to open nothing.
    for (const char* name : {"imgLogo", "txtGPU", "txtWebAddr"}) {
        QTest::mouseClick(child<QWidget>(name), Qt::LeftButton, {}, QPoint(5, 20));
        QCOMPARE(m_fake->opened.size(), 0);
    }
    for (const char* name : {"imgLogo", "txtGPU", "txtWebAddr"})
        QTest::mouseDClick(child<QWidget>(name), Qt::LeftButton, {}, QPoint(5, 20));
    QCOMPARE(m_fake->opened.size(), 3);
    // The expected page is built from the address on screen, so the label and the page opened
    // cannot drift apart unnoticed.
    const QUrl page(QStringLiteral("http://") + child<TextLabel>("txtWebAddr")->text() + '/');
    for (const QUrl& url : m_fake->opened)
        QCOMPARE(url, page);
}

// The picture takes the full height of the 67 x 76 box unless its width would then overflow, and
// otherwise the full width; fractions are dropped. The logo: 76 x 580 / 689 = 63.98, so 63. The
// wide one: 67 x 100 / 200 = 33.5, so 33. The square would need 76 across, so it becomes 67 x 67,
// which also shows that small pictures are enlarged.
void WindowTest::pictureFitting_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("the logo: taller than wide") << QSize(580, 689) << QSize(63, 76);
    QTest::newRow("wide picture") << QSize(200, 100) << QSize(67, 33);
    QTest::newRow("square, height would overflow the width") << QSize(50, 50) << QSize(67, 67);
    QTest::newRow("tall and narrow") << QSize(10, 100) << QSize(7, 76);
}

void WindowTest::pictureFitting()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, fitted);
    QCOMPARE(fitPicture(picture, QSize(67, 76)), fitted);
}

void WindowTest::logoIsFittedAndTransparent()
{
    const auto* logo = child<Picture>("imgLogo");
    QCOMPARE(logo->drawnSize(), QSize(63, 76));
    const QImage image = logo->rendered(1.0);
    QCOMPARE(image.size(), QSize(63, 76));
    const QImage source(QStringLiteral(":/resources/logo.bmp"));
    QCOMPARE(source.size(), QSize(580, 689));
    // Colours are stored without their alpha byte, as the drawn pixels are compared without it
    // too.
    QSet<QRgb> sourceColours;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            sourceColours.insert(source.pixel(x, y) & 0xffffff);
    int clear = 0;
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb out = image.pixel(x, y);
            if (qAlpha(out) == 0) {
                ++clear;
                continue;
            }
            ++drawn;
            QVERIFY2((out & 0xffffff) != 0xffffff, "white must not be drawn");
            // Without smoothing every drawn pixel is one of the picture's own.
            QVERIFY2(sourceColours.contains(out & 0xffffff), "an averaged pixel was drawn");
        }
    // Both kinds of pixel must occur; otherwise an image that is wholly transparent, or has no
    // transparent pixel, could pass the loop.
    QVERIFY(clear > 0);
    QVERIFY(drawn > 0);
    QCOMPARE(logo->hint(), QStringLiteral("Double Click 進入Talvenor"));
}

// Only the drawn picture is kept; a bigger box is drawn from the source again,
// not blown up from the small picture.
void WindowTest::logoIsDrawnAgainForAnotherBox()
{
    auto* logo = child<Picture>("imgLogo");
    const QImage small = logo->rendered(1.0);
    // Twice the box in each direction. Enlarging the small picture would give 2 x 63 = 126
    // columns, one fewer than fitting the source anew.
    logo->resize(134, 152);
    const QImage big = logo->rendered(1.0);
    QCOMPARE(big.size(), QSize(127, 152));  // 152 × 580 / 689 = 127.9
    const QImage source = app_resources::readPicture(QString::fromLatin1(app_resources::logoPath))
                              .scaled(127, 152, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x) {
            const QRgb want = source.pixel(x, y) & 0xffffff;
            const QRgb got = big.pixel(x, y);
            // Transparent pixels count as white, because white is what the picture leaves undrawn;
            // the reference image still has it.
            QCOMPARE(qAlpha(got) == 0 ? QRgb(0xffffff) : got & 0xffffff, want);
        }
    logo->resize(67, 76);
    // Back in the first box the result must match pixel for pixel, with nothing left over from the
    // larger drawing.
    QCOMPARE(logo->rendered(1.0), small);
}

void WindowTest::highDpiKeepsProportions()
{
    const qreal ratio = m_form->devicePixelRatioF();
    const QImage shot = m_form->grab().toImage();
    // The expected size follows the ratio the test runs at: 773 x 503 at 1, and 1160 x 755 at 1.5
    // after rounding.
    QCOMPARE(shot.size(), QSize(qRound(773 * ratio), qRound(503 * ratio)));
    QCOMPARE(child<Picture>("imgLogo")->rendered(ratio).size(),
             QSize(qRound(63 * ratio), qRound(76 * ratio)));
    // The outline stays 3 px at 96 DPI: count its rows on a vertical line.
    const QPoint top = child<QWidget>("ClockBackGround")->mapTo(m_form.get(), QPoint(300, 0));
    int rows = 0;
    // Walks down from the top edge of the clock's rectangle until the blue ends at the white fill.
    for (int y = qRound(top.y() * ratio); shot.pixelColor(qRound(top.x() * ratio), y) == Qt::blue;
         ++y)
        ++rows;
    // One device pixel of tolerance allows for rounding: at a ratio of 1.25 the outline is 3.75
    // pixels, and both 3 and 4 rows are accepted.
    QVERIFY2(qAbs(rows - 3 * ratio) <= 1.0, qPrintable(QString::number(rows)));
}

// The four one-pixel shapes along the client area's edges: every pixel of the
// outermost rows and columns is blue, corners included, and the frame is one
// pixel of the layout thick, whatever the scale factor.
void WindowTest::blueFrameOnEveryEdge()
{
    const QImage shot = m_form->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const int right = shot.width() - 1;
    const int bottom = shot.height() - 1;
    // Returns an empty string if the whole line is blue, otherwise the position and colour of the
    // first pixel that is not, so a failed comparison says where the gap is.
    const auto blueAlong = [&](QPoint from, QPoint step, int count) {
        for (int i = 0; i < count; ++i) {
            const QPoint p = from + step * i;
            if (shot.pixelColor(p) != QColor(Qt::blue))
                return QStringLiteral("%1,%2 is %3").arg(p.x()).arg(p.y()).arg(
                    shot.pixelColor(p).name());
        }
        return QString();
    };
    QCOMPARE(blueAlong({0, 0}, {1, 0}, shot.width()), QString());       // top
    QCOMPARE(blueAlong({0, bottom}, {1, 0}, shot.width()), QString());  // bottom
    QCOMPARE(blueAlong({0, 0}, {0, 1}, shot.height()), QString());      // left
    QCOMPARE(blueAlong({right, 0}, {0, 1}, shot.height()), QString());  // right
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom),
                                QPoint(right, bottom)})
        QCOMPARE(shot.pixelColor(corner), QColor(Qt::blue));
    // Two pixels of the layout in from the middle of each edge the controls
    // show (the panel's white, the scroll bar's grey): one pixel of frame.
    const int in = qCeil(2 * ratio);
    // The distance is rounded up so that fractional ratios do not stop short: 2.5 pixels at 1.25
    // become 3. A third of the way down, the side points fall on Panel1 beside the clock's
    // rectangle, clear of its blue outline.
    for (const QPoint p : {QPoint(shot.width() / 2, in), QPoint(shot.width() / 2, bottom - in),
                           QPoint(in, shot.height() / 3), QPoint(right - in, shot.height() / 3)})
        QVERIFY2(shot.pixelColor(p) != QColor(Qt::blue),
                 qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
}

// The fill is what remains after taking the outline off both sides: 7 x 8 with 3 pixels leaves 1 x
// 2 at (3, 3), and 641 x 209 leaves 635 x 203. If either side has nothing left, as with 6 - 2 x 3
// = 0, there is no fill at all.
void WindowTest::shapeOutlineInsideItsBounds_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("outlineWidth");
    QTest::addColumn<QRect>("fill");  // where white shows; empty: all outline
    QTest::newRow("one pixel") << QSize(1, 1) << 1 << QRect();
    QTest::newRow("one pixel high: a frame's top edge") << QSize(9, 1) << 1 << QRect();
    QTest::newRow("one pixel wide: a frame's left edge") << QSize(1, 9) << 1 << QRect();
    QTest::newRow("two pixels: the edges meet") << QSize(2, 5) << 1 << QRect();
    QTest::newRow("three pixels: one inside") << QSize(3, 3) << 1 << QRect(1, 1, 1, 1);
    QTest::newRow("3 px outline, 6 wide: nothing inside") << QSize(6, 10) << 3 << QRect();
    QTest::newRow("3 px outline, 7 x 8") << QSize(7, 8) << 3 << QRect(3, 3, 1, 2);
    QTest::newRow("the clock's rectangle") << QSize(641, 209) << 3 << QRect(3, 3, 635, 203);
}

void WindowTest::shapeOutlineInsideItsBounds()
{
    QFETCH(QSize, size);
    QFETCH(int, outlineWidth);
    QFETCH(QRect, fill);
    // Declared before the shape so that it is destroyed after it; in the other order the parent
    // would delete a child that lives on the stack.
    QWidget parent;
    Shape shape(Qt::blue, outlineWidth, Qt::white, &parent);
    shape.setGeometry(QRect(QPoint(4, 5), size));
    // inside() answers in the parent's coordinates, so a fill at (3, 3) is expected at (7, 8). An
    // empty fill is not shifted, since a moved null rectangle no longer equals QRect().
    QCOMPARE(shape.inside(), fill.translated(fill.isEmpty() ? QPoint() : QPoint(4, 5)));
    const QImage image = shape.grab().toImage();
    QCOMPARE(image.size(), size);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QColor want = fill.contains(x, y) ? QColor(Qt::white) : QColor(Qt::blue);
            if (image.pixelColor(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(
                    image.pixelColor(x, y).name())));
        }
}

void WindowTest::logoHintAfterTheMouseRests()
{
    auto* logo = child<Picture>("imgLogo");
    QTest::mouseMove(logo, QPoint(30, 30));
    // Real time, not the fake's: the hint is awaited through the event loop. Checking 200 ms
    // before the delay ends leaves room for a slow machine.
    QTest::qWait(Picture::hintDelayMs - 200);
    QVERIFY(!QToolTip::isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 1000);
    QCOMPARE(QToolTip::text(), QStringLiteral("Double Click 進入Talvenor"));
    // Waits past the time the hint is shown, with 1500 ms to spare, since the tooltip may take a
    // moment to disappear.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), Picture::hintShownMs + 1500);
}

// Supplies main with an application object and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
