// The main window as assistive technology and the keyboard see it: the
// accessible tree, names and values in each state of a run, the announcements
// over whole runs, and the keys.

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QMetaEnum>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <memory>

#include "tests/fakes/fake_window_services.h"
#include "tests/fakes/window_probe.h"
#include "accessibility.h"
#include "platform/web_page.h"
#include "tform9.h"

namespace {

// An accessibility event as a screen reader would get it: what sent it and
// the sender's name at that moment, with the time left on the engine.
struct Heard {
    QAccessible::Event type;
    QString source;  // object name, or "live" for the clock's live region
    QString name;
    int counter;
};

QString roleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void treeShowsOneClockAndNamedControls();
    void controlsInEachState_data();
    void controlsInEachState();
    void announcementsOverAWholeRun_data();
    void announcementsOverAWholeRun();
    void keyboardRunsTheTimer();
    void scrollBarKeys_data();
    void scrollBarKeys();
    void stripLinksOpenTheMakersPage();  // and the banner's change of text

private:
    template <typename T = QWidget>
    T* child(const char* name) const
    {
        return namedControl<T>(*m_form, name);
    }
    QAccessibleInterface* element(const char* name) const
    {
        return QAccessible::queryAccessibleInterface(child(name));
    }
    QAccessibleInterface* live() const { return element("ClockBackGround")->child(0); }
    const countdown::Countdown& engine() const { return m_form->engine(); }
    void start(int minutes);
    // Time moved on by whole seconds: the poll fires a hundred times in each,
    // and those that count nothing must say nothing.
    void runSeconds(int seconds);
    QString focused() const;
    QString buttons() const;  // as read through the accessible elements
    static QString dump(QAccessibleInterface* element, int depth = 0);
    static void hear(QAccessibleEvent* event);

    std::unique_ptr<fakes::FakeWindowServices> m_fake;
    std::unique_ptr<TForm9> m_form;
    QList<Heard> m_heard;
    QStringList m_toSystem;  // what the window handed to the system's readers
    static AccessibilityTest* s_listening;
};

AccessibilityTest* AccessibilityTest::s_listening = nullptr;

void AccessibilityTest::init()
{
    // As when a screen reader listens: Qt hands out no events otherwise, and
    // the offscreen platform has no screen reader to switch them on.
    QPlatformAccessibility* platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    m_fake = std::make_unique<fakes::FakeWindowServices>();
    m_heard.clear();
    m_toSystem.clear();
    WindowServices services = m_fake->services();
    services.announceToScreenReaders = [this](std::uintptr_t window, std::u16string_view text) {
        const bool own = window && window == m_form->windowHandle()->winId();
        m_toSystem << QString::number(engine().state().Counter) + (own ? " " : " (not ours) ") +
                          QString::fromUtf16(text.data(), qsizetype(text.size()));
    };
    m_form = std::make_unique<TForm9>(services);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTRY_COMPARE(engine().state().Counter, 1800);
    QTRY_COMPARE(focused(), QStringLiteral("sbSetClock"));
}

void AccessibilityTest::cleanup()
{
    QAccessible::installUpdateHandler(nullptr);
    if (QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility())
        platform->setActive(false);
    s_listening = nullptr;
    m_form.reset();
}

void AccessibilityTest::hear(QAccessibleEvent* event)
{
    AccessibilityTest* test = s_listening;
    if (!test || !test->m_form)
        return;
    QAccessibleInterface* sender = event->accessibleInterface();
    const bool fromLive = sender && sender == test->live();
    test->m_heard.append({event->type(),
                          fromLive          ? QStringLiteral("live")
                          : event->object() ? event->object()->objectName()
                                            : QString(),
                          fromLive ? sender->text(QAccessible::Name) : QString(),
                          test->engine().state().Counter});
}

void AccessibilityTest::start(int minutes)
{
    child<QScrollBar>("sbSetClock")->setValue(minutes);
    child<QPushButton>("btnStart")->click();
}

void AccessibilityTest::runSeconds(int seconds)
{
    m_fake->time.advance(seconds * 1000LL);
}

QString AccessibilityTest::focused() const
{
    const QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

// Name, then '+' enabled or '-' disabled, then '*' if it has the focus.
QString AccessibilityTest::buttons() const
{
    QStringList out;
    for (const char* n : {"btnStart", "btnPause", "btnReset"}) {
        const QAccessibleInterface* b = element(n);
        out << b->text(QAccessible::Name) + (b->state().disabled ? '-' : '+') +
                   (b->state().focused ? QStringLiteral("*") : QString());
    }
    return out.join(' ');
}

QString AccessibilityTest::dump(QAccessibleInterface* element, int depth)
{
    QString line = QString(depth * 2, ' ') + roleName(element->role()) + " '" +
                   element->text(QAccessible::Name) + "'";
    if (const QString d = element->text(QAccessible::Description); !d.isEmpty())
        line += " (" + d + ")";
    if (const QString v = element->text(QAccessible::Value); !v.isEmpty())
        line += " = " + v;
    if (element->state().disabled)
        line += " disabled";
    if (element->state().invisible)
        line += " hidden";
    QString out = line + '\n';
    for (int i = 0; i < element->childCount(); ++i) {
        QAccessibleInterface* c = element->child(i);
        if (c->parent() != element || element->indexOfChild(c) != i)
            return out + "broken link to child " + QString::number(i) + '\n';
        out += dump(c, depth + 1);
    }
    return out;
}

void AccessibilityTest::treeShowsOneClockAndNamedControls()
{
    const QString makers = QStringLiteral("Opens the maker's web page");
    const QStringList expected{
        QStringLiteral("Window 'Talvenor\u3000倒數計時器'"),
        "  Client ''",
        "    StaticText '30 minutes left' (Not started) = 00:30:00",
        "      Notification ''",
        "    Button 'RESET' (Stops the countdown and sets the clock back to the minutes "
        "chosen) disabled",
        "    Button 'PAUSE' (Pauses the countdown, or resumes it) disabled",
        "    Button 'START' (Starts the countdown)",
        "    Client ''",
        "      Link 'Talvenor logo' (Double Click 進入Talvenor)",
        "      Client ''",
        "        Link '支持GPU通用公共授權' (" + makers + ")",
        "        Link '" + platform::makerHost() + "' (" + makers + ")",
        "        ScrollBar 'Minutes' (Length of the countdown, 1 to 180 minutes) = 30",
        ""};
    QCOMPARE(dump(QAccessible::queryAccessibleInterface(m_form.get())).split('\n'), expected);

    // Pointing at a digit finds the clock, not a digit behind or over it.
    QAccessibleInterface* panel = element("Panel1");
    for (const char* digit : {"hour0", "minute1", "second1"}) {
        const QWidget* d = child(digit);
        const QPoint centre = d->mapToGlobal(d->rect().center());
        QCOMPARE(panel->childAt(centre.x(), centre.y()), element("ClockBackGround"));
    }
    QCOMPARE(live()->parent(), element("ClockBackGround"));
}

void AccessibilityTest::controlsInEachState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("bar");
    QTest::newRow("Set") << "Set"
                         << "30 minutes left|Not started|00:30:00"
                         << "START+ PAUSE- RESET-"
                         << "Minutes = 30";
    QTest::newRow("Running, focus on PAUSE") << "Running"
                                             << "29 minutes 59 seconds left|Counting down|00:29:59"
                                             << "START- PAUSE+* RESET+"
                                             << "Minutes = 30 hidden";
    QTest::newRow("Paused: PAUSE reads RESUME") << "Paused"
                                                << "29 minutes 58 seconds left|Paused|00:29:58"
                                                << "START- RESUME+* RESET+"
                                                << "Minutes = 30 hidden";
    QTest::newRow("Ended, focus on RESET") << "Ended"
                                           << "No time left|Time is up|00:00:00"
                                           << "START- PAUSE- RESET+*"
                                           << "Minutes = 1 hidden";
    QTest::newRow("Set again after RESET, focus on START")
        << "Reset"
        << "1 hour 1 minute left|Not started|01:01:00"
        << "START+* PAUSE- RESET-"
        << "Minutes = 61";
}

void AccessibilityTest::controlsInEachState()
{
    QFETCH(QString, state);
    QFETCH(QString, clock);
    QFETCH(QString, buttons);
    QFETCH(QString, bar);
    if (state == "Running" || state == "Paused") {
        start(30);
        runSeconds(1);
        if (state == "Paused") {
            runSeconds(1);
            child<QPushButton>("btnPause")->click();
            runSeconds(5);  // nothing counts while paused
        }
    } else if (state == "Ended" || state == "Reset") {
        start(1);
        runSeconds(60);
        if (state == "Reset") {
            child<QPushButton>("btnReset")->click();
            child<QScrollBar>("sbSetClock")->setValue(61);
        }
    }
    QAccessibleInterface* c = element("ClockBackGround");
    QCOMPARE(c->text(QAccessible::Name) + '|' + c->text(QAccessible::Description) + '|' +
                 c->text(QAccessible::Value),
             clock);
    QCOMPARE(this->buttons(), buttons);
    QAccessibleInterface* b = element("sbSetClock");
    QCOMPARE(b->text(QAccessible::Name) + " = " + b->valueInterface()->currentValue().toString() +
                 (b->state().invisible ? " hidden" : ""),
             bar);
}

void AccessibilityTest::announcementsOverAWholeRun_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("pauseAt");  // seconds left at which PAUSE and RESUME are pressed
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("16 minutes, paused with 10 left")
        << 16 << 600
        << QStringList{"960 Countdown started, 16 minutes left",
                       "900 15 minutes left",
                       "600 Countdown paused, 10 minutes left",
                       "600 Countdown resumed, 10 minutes left",
                       "300 5 minutes left",
                       "0 Time is up"};
    QTest::newRow("15 minutes: the start tells them, 900 is never counted to")
        << 15 << -1
        << QStringList{"900 Countdown started, 15 minutes left", "300 5 minutes left",
                       "0 Time is up"};
    QTest::newRow("1 minute, paused with 59 seconds left")
        << 1 << 59
        << QStringList{"60 Countdown started, 1 minute left",
                       "59 Countdown paused, 59 seconds left",
                       "59 Countdown resumed, 59 seconds left", "0 Time is up"};
}

void AccessibilityTest::announcementsOverAWholeRun()
{
    QFETCH(int, minutes);
    QFETCH(int, pauseAt);
    QFETCH(QStringList, heard);
    child<QScrollBar>("sbSetClock")->setValue(minutes);
    s_listening = this;
    QAccessible::installUpdateHandler(&AccessibilityTest::hear);

    child<QPushButton>("btnStart")->click();
    for (int step = 0; engine().runState() != countdown::RunState::Ended; ++step) {
        QVERIFY2(step <= minutes * 60, "the run does not end");
        if (engine().state().Counter == pauseAt) {
            child<QPushButton>("btnPause")->click();
            runSeconds(3);
            child<QPushButton>("btnPause")->click();
            pauseAt = -1;
        }
        runSeconds(1);
    }
    runSeconds(3);                            // polls after the end
    child<QPushButton>("btnReset")->click();  // RESET is not a moment to announce

    QStringList names;
    QStringList shows;
    QStringList alerts;
    for (const Heard& h : std::as_const(m_heard)) {
        if (h.source == "live" && h.type == QAccessible::NameChanged)
            names << QString::number(h.counter) + ' ' + h.name;
        else if (h.source == "live" && h.type == QAccessible::ObjectShow)
            shows << QString::number(h.counter) + ' ' + h.name;
        else if (h.source == "live" && h.type == QAccessible::Alert)
            alerts << QString::number(h.counter) + ' ' + h.name;
        // Nothing of the clock itself speaks up as the seconds go by.
        static const QStringList clockParts{"ClockBackGround", "txtDOT",  "hour0",   "hour1",
                                            "minute0",         "minute1", "second0", "second1"};
        QVERIFY2(!clockParts.contains(h.source), qPrintable(h.source));
    }
    QCOMPARE(names, heard);
    // Orca speaks a notification that shows itself, whatever has the focus:
    // once per announcement, with its new text already in place.
    QCOMPARE(shows, heard);
    QCOMPARE(alerts, heard);
    QCOMPARE(live()->text(QAccessible::Name), QStringLiteral("Time is up"));
    // The same to the system's readers (UI Automation), from our window.
    QCOMPARE(m_toSystem, heard);

    // The next run announces its start afresh.
    m_heard.clear();
    child<QPushButton>("btnStart")->click();
    QStringList again;
    for (const Heard& h : std::as_const(m_heard))
        if (h.source == "live")
            again << h.name;
    const QString started = "Countdown started, " + accessibility::timeLeftInWords(minutes * 60);
    // Its name change, its showing and its alert.
    QCOMPARE(again, QStringList({started, started, started}));
}

void AccessibilityTest::keyboardRunsTheTimer()
{
    auto* bar = child<QScrollBar>("sbSetClock");
    QTest::keyClick(bar, Qt::Key_Home);
    QCOMPARE(engine().state().Counter, 60);
    QTest::keyClick(bar, Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("btnStart"));

    // Space on START: running, and the focus moves on to PAUSE.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(engine().runState(), countdown::RunState::Running);
    QCOMPARE(buttons(), QStringLiteral("START- PAUSE+* RESET+"));

    // Enter on PAUSE pauses; a held key does not toggle again; keypad Enter resumes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(engine().runState(), countdown::RunState::Paused);
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(QApplication::focusWidget(), &held);
    QCOMPARE(engine().runState(), countdown::RunState::Paused);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(engine().runState(), countdown::RunState::Running);
    QCOMPARE(buttons(), QStringLiteral("START- PAUSE+* RESET+"));

    // At the end the focus leaves the disabled PAUSE for RESET.
    runSeconds(60);
    QCOMPARE(engine().runState(), countdown::RunState::Ended);
    QCOMPARE(buttons(), QStringLiteral("START- PAUSE- RESET+*"));

    // Enter on RESET: set again, the focus on START, and Enter there starts.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(engine().runState(), countdown::RunState::Idle);
    QCOMPARE(buttons(), QStringLiteral("START+* PAUSE- RESET-"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(engine().runState(), countdown::RunState::Running);
    QCOMPARE(focused(), QStringLiteral("btnPause"));

    // Space on RESET in the middle of a run.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("btnReset"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(buttons(), QStringLiteral("START+* PAUSE- RESET-"));
    QCOMPARE(engine().state().Counter, 60);
}

void AccessibilityTest::scrollBarKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("Right: one minute more") << int(Qt::Key_Right) << 30 << 31;
    QTest::newRow("Left: one minute less") << int(Qt::Key_Left) << 30 << 29;
    QTest::newRow("Down, as a scroll bar moves on") << int(Qt::Key_Down) << 30 << 31;
    QTest::newRow("Up") << int(Qt::Key_Up) << 30 << 29;
    QTest::newRow("Page Down: one minute, the page step") << int(Qt::Key_PageDown) << 30 << 31;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 30 << 29;
    QTest::newRow("Home: 1 minute") << int(Qt::Key_Home) << 30 << 1;
    QTest::newRow("End: 180 minutes") << int(Qt::Key_End) << 30 << 180;
    QTest::newRow("Left stops at 1") << int(Qt::Key_Left) << 1 << 1;
    QTest::newRow("Right stops at 180") << int(Qt::Key_Right) << 180 << 180;
    QTest::newRow("Page Up at 2 goes to 1") << int(Qt::Key_PageUp) << 2 << 1;
}

void AccessibilityTest::scrollBarKeys()
{
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, to);
    auto* bar = child<QScrollBar>("sbSetClock");
    bar->setValue(from);
    QTest::keyClick(bar, Qt::Key(key));
    QCOMPARE(bar->value(), to);
    QCOMPARE(engine().state().Counter, to * 60);  // the digits follow the key
    QCOMPARE(element("sbSetClock")->valueInterface()->currentValue().toInt(), to);
    QCOMPARE(element("ClockBackGround")->text(QAccessible::Name),
             accessibility::timeLeftInWords(to * 60));
    QCOMPARE(focused(), QStringLiteral("sbSetClock"));
}

void AccessibilityTest::stripLinksOpenTheMakersPage()
{
    int pressed = 0;
    for (const char* name : {"imgLogo", "txtGPU", "txtWebAddr"}) {
        QAccessibleActionInterface* actions = element(name)->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_fake->opened.size(), ++pressed);
        QCOMPARE(m_fake->opened.last(), platform::makerPageUrl());
    }
    // The banner's new text reaches the tools that keep the old one.
    s_listening = this;
    QAccessible::installUpdateHandler(&AccessibilityTest::hear);
    m_form->timGPUTimer();
    QCOMPARE(element("txtGPU")->text(QAccessible::Name), QStringLiteral("Talvenor"));
    QCOMPARE(m_heard.size(), 1);
    QCOMPARE(m_heard.first().source, QStringLiteral("txtGPU"));
    QCOMPARE(m_heard.first().type, QAccessible::NameChanged);

    // None of them joined the keyboard order.
    for (const char* name : {"imgLogo", "txtGPU", "txtWebAddr"})
        QCOMPARE(child(name)->focusPolicy(), Qt::NoFocus);
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
