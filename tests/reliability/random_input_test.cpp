// Random input on the real window: clicks, double-clicks, key presses and
// scroll-bar moves in any order and at any moment of a run, on a fake time
// whose clock runs fast and also jumps. After every event the window must be
// in one row of its control-state table, agree with the engine, and show a
// sane time left.
//
//   RANDOM_INPUT_SEED=n    replays the same sequence of events at the same
//                          moments of the fake time
//   RANDOM_INPUT_EVENTS=n  how many events (default 10000)

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <map>
#include <random>

#include "tests/fakes/fake_window_services.h"
#include "tests/fakes/window_probe.h"
#include "tform9.h"
#include "picture.h"
#include "shape.h"
#include "text_label.h"

namespace {

enum class Row { Set, Running, Paused, Ended, None };

const char* nameOf(Row row)
{
    switch (row) {
        case Row::Set:
            return "Set";
        case Row::Running:
            return "Running";
        case Row::Paused:
            return "Paused";
        case Row::Ended:
            return "Ended";
        case Row::None:
            return "none";
    }
    return "?";
}

// The transitions of the control-state table; one event makes at most one.
bool allowed(Row from, Row to)
{
    switch (from) {
    case Row::Set: return to == Row::Running;
    case Row::Running: return to == Row::Paused || to == Row::Ended || to == Row::Set;
    case Row::Paused: return to == Row::Running || to == Row::Set;
    case Row::Ended: return to == Row::Set;
    case Row::None: return false;
    }
    return false;
}

quint64 seedFromEnvironment()
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("RANDOM_INPUT_SEED").toULongLong(&ok);
    return ok ? seed : std::random_device{}();
}

}  // namespace

class RandomInputTest : public QObject {
    Q_OBJECT

private slots:
    void randomInputKeepsTheWindowConsistent();

private:
    template <typename T>
    T* child(const char* name) const
    {
        return namedControl<T>(*m_form, name);
    }

    Row row() const;
    QString check(Row row) const;  // empty when all holds
    void randomEvent();
    void randomClick(bool twice);
    void randomKey();
    void randomScroll();
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    QPoint somewhereIn(const QWidget* w)
    {
        return {pick(std::max(1, w->width())), pick(std::max(1, w->height()))};
    }

    std::mt19937_64 m_random;
    // Time passes: the window's clock runs 300 times faster than its timers,
    // so a poll usually finds a second or more passed.
    void pass(int ms);

    fakes::FakeWindowServices m_fake;
    TForm9* m_form = nullptr;
    QString m_lastEvent;
};

// The control-state table; one row or none.
Row RandomInputTest::row() const
{
    const bool start = child<QPushButton>("btnStart")->isEnabled();
    const bool pause = child<QPushButton>("btnPause")->isEnabled();
    const QString caption = child<QPushButton>("btnPause")->text();
    const bool reset = child<QPushButton>("btnReset")->isEnabled();
    const bool scroll = child<QScrollBar>("sbSetClock")->isVisible();
    const bool poll = m_fake.time.timer("timGO").isActive();
    struct Expected {
        Row row;
        bool start, pause;
        const char* caption;
        bool reset, scroll, poll;
    };
    static const Expected table[] = {
        {Row::Set, true, false, "PAUSE", false, true, false},
        {Row::Running, false, true, "PAUSE", true, false, true},
        {Row::Paused, false, true, "RESUME", true, false, false},
        {Row::Ended, false, false, "PAUSE", true, false, false},
    };
    for (const Expected& e : table) {
        if (e.start == start && e.pause == pause && caption == QLatin1String(e.caption) &&
            e.reset == reset && e.scroll == scroll && e.poll == poll)
            return e.row;
    }
    return Row::None;
}

QString RandomInputTest::check(Row now) const
{
    using countdown::RunState;
    const countdown::State& s = m_form->engine().state();
    if (now == Row::None)
        return QStringLiteral("the controls match no row of the table");
    static const std::map<Row, RunState> runStateOf{{Row::Set, RunState::Idle},
                                                    {Row::Running, RunState::Running},
                                                    {Row::Paused, RunState::Paused},
                                                    {Row::Ended, RunState::Ended}};
    if (m_form->engine().runState() != runStateOf.at(now))
        return QStringLiteral("the controls show %1 but the engine is in state %2")
            .arg(QLatin1String(nameOf(now)))
            .arg(int(m_form->engine().runState()));
    if (s.Counter < 0)
        return QStringLiteral("Counter is %1").arg(s.Counter);
    if (s.Counter != s.HH * 3600 + s.MM * 60 + s.SS || s.MM < 0 || s.MM > 59 || s.SS < 0 ||
        s.SS > 59)
        return QStringLiteral("Counter %1 but HH %2 MM %3 SS %4")
            .arg(s.Counter)
            .arg(s.HH)
            .arg(s.MM)
            .arg(s.SS);
    const auto t = [this](const char* n) { return child<TextLabel>(n)->text(); };
    const QString shown =
        t("hour0") + t("hour1") + t("minute0") + t("minute1") + t("second0") + t("second1");
    const QString expected = QStringLiteral("%1%2%3")
                                 .arg(s.HH, 2, 10, QLatin1Char('0'))
                                 .arg(s.MM, 2, 10, QLatin1Char('0'))
                                 .arg(s.SS, 2, 10, QLatin1Char('0'));
    if (shown != expected)
        return QStringLiteral("the digits show %1 for Counter %2").arg(shown).arg(s.Counter);
    if (now == Row::Set && s.Counter != child<QScrollBar>("sbSetClock")->value() * 60)
        return QStringLiteral("Set with Counter %1 but the scroll bar at %2 minutes")
            .arg(s.Counter)
            .arg(child<QScrollBar>("sbSetClock")->value());
    if (now == Row::Ended && s.Counter != 0)
        return QStringLiteral("Ended with Counter %1").arg(s.Counter);
    return {};
}

// All input goes in through the window, as from the screen: a mouse event
// reaches whatever visible control lies under the pointer, a key the control
// with the focus. Hidden or disabled controls get nothing, as on a desktop.
void RandomInputTest::randomClick(bool twice)
{
    // Mostly the buttons and the strip, where things happen; else anywhere.
    static const char* const targets[] = {"btnStart", "btnPause", "btnReset",
                                          "imgLogo",  "txtGPU",   "txtWebAddr"};
    QPoint at = somewhereIn(m_form);
    if (pick(3) > 0) {
        const QWidget* target = child<QWidget>(targets[pick(6)]);
        at = target->mapTo(m_form, somewhereIn(target));
    }
    const QWidget* under = m_form->childAt(at);
    m_lastEvent = QStringLiteral("%1 at %2,%3 (%4)")
                      .arg(twice ? QStringLiteral("double-click") : QStringLiteral("click"))
                      .arg(at.x())
                      .arg(at.y())
                      .arg(under ? under->objectName() : QStringLiteral("window"));
    QWindow* window = m_form->windowHandle();
    if (twice)
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(window, pick(8) == 0 ? Qt::RightButton : Qt::LeftButton, {}, at);
}

void RandomInputTest::randomKey()
{
    static const Qt::Key keys[] = {Qt::Key_Space,   Qt::Key_Return, Qt::Key_Enter,    Qt::Key_Tab,
                                   Qt::Key_Backtab, Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,
                                   Qt::Key_Down,    Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home,
                                   Qt::Key_End,     Qt::Key_Escape, Qt::Key_P,        Qt::Key_F1};
    const Qt::Key key = keys[pick(std::size(keys))];
    const QWidget* focus = QApplication::focusWidget();
    m_lastEvent = QStringLiteral("key %1 (focus on %2)")
                      .arg(int(key), 0, 16)
                      .arg(focus ? focus->objectName() : QStringLiteral("nothing"));
    QTest::keyClick(m_form->windowHandle(), key);
}

QRect thumbOf(const QScrollBar* bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        bar);
}

void RandomInputTest::randomScroll()
{
    const auto* bar = child<QScrollBar>("sbSetClock");
    QWindow* window = m_form->windowHandle();
    const auto onBar = [&](int x) { return bar->mapTo(m_form, QPoint(x, bar->height() / 2)); };
    switch (pick(3)) {
        case 0: {  // a click on an arrow or the track
            const QPoint at = onBar(pick(bar->width()));
            m_lastEvent = QStringLiteral("scroll-bar click at %1").arg(at.x());
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            break;
        }
        case 1: {  // a drag, mostly of the thumb, often to the short settings at the left
            const QRect thumb = thumbOf(bar);
            const QPoint from =
                onBar(pick(3) > 0 ? thumb.left() + pick(thumb.width()) : pick(bar->width()));
            const QPoint to = onBar(pick(2) > 0 ? pick(bar->width()) : pick(40));
            m_lastEvent = QStringLiteral("scroll-bar drag %1 to %2").arg(from.x()).arg(to.x());
            QTest::mousePress(window, Qt::LeftButton, {}, from);
            for (int step = 1; step <= 3; ++step)
                QTest::mouseMove(window, from + (to - from) * step / 3);
            QTest::mouseRelease(window, Qt::LeftButton, {}, to);
            break;
        }
        default: {  // the mouse wheel, to whatever lies under the pointer
            const QPoint at = onBar(pick(bar->width()));
            const int delta = (pick(2) ? 1 : -1) * 120 * (1 + pick(3));
            QWidget* under = m_form->childAt(at);
            m_lastEvent = QStringLiteral("wheel %1 on %2")
                              .arg(delta)
                              .arg(under ? under->objectName() : QStringLiteral("window"));
            if (under) {
                const QPoint local = under->mapFrom(m_form, at);
                QWheelEvent wheel(local, under->mapToGlobal(local), {}, {0, delta}, Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(under, &wheel);
            }
            break;
        }
    }
}

void RandomInputTest::pass(int ms)
{
    for (int i = 0; i < ms; ++i) {
        m_fake.time.advance(1);
        m_fake.time.jumpClock(0.299);
    }
}

void RandomInputTest::randomEvent()
{
    const int kind = pick(100);
    if (kind < 25) {
        randomClick(false);
    } else if (kind < 33) {
        randomClick(true);
    } else if (kind < 50) {
        randomKey();
    } else if (kind < 70) {
        randomScroll();
    } else if (kind < 90) {
        // Time passes: the poll and the beep timer fire meanwhile.
        const int ms = pick(12);
        m_lastEvent = QStringLiteral("wait %1 ms").arg(ms);
        pass(ms);
    } else if (kind < 95) {
        // A burst of timer events, as a long stretch of time brings: each
        // fires only while its timer runs, as the real timers do.
        const int events = 1 + pick(300);
        m_lastEvent = QStringLiteral("%1 timer events").arg(events);
        const WindowTimer* poll = &m_fake.time.timer("timGO");
        const WindowTimer* beep = &m_fake.time.timer("timBeep");
        for (int i = 0; i < events; ++i) {
            if (poll->isActive())
                m_form->timGOTimer();
            if (beep->isActive() && pick(20) == 0)
                m_form->timBeepTimer();
        }
    } else if (kind < 98) {
        // Now and then the clock is set forward a good way.
        const double by = pick(4000);
        m_lastEvent = QStringLiteral("clock forward %1 s").arg(by);
        m_fake.time.jumpClock(by);
    } else {
        const double by = pick(4000);
        m_lastEvent = QStringLiteral("clock back %1 s").arg(by);
        m_fake.time.jumpClock(-by);
    }
    QCoreApplication::processEvents();
}

void RandomInputTest::randomInputKeepsTheWindowConsistent()
{
    const quint64 seed = seedFromEnvironment();
    const int events = qEnvironmentVariableIsSet("RANDOM_INPUT_EVENTS")
                           ? qEnvironmentVariableIntValue("RANDOM_INPUT_EVENTS")
                           : 10000;
    qInfo("seed %llu (replay with RANDOM_INPUT_SEED=%llu), %d events", seed, seed, events);
    m_random.seed(seed);

    TForm9 form(m_fake.services());
    m_form = &form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(row(), Row::Set);

    // A right click on the scroll bar opens its menu, which runs an event loop
    // of its own until it closes: the menu gets a random choice or Escape.
    QTimer menus;
    menus.setInterval(5);
    connect(&menus, &QTimer::timeout, this, [this] {
        QWidget* menu = QApplication::activePopupWidget();
        if (!menu)
            return;
        m_lastEvent += QStringLiteral(", then in its menu:");
        if (pick(2) == 0) {
            m_lastEvent += QStringLiteral(" Escape");
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        for (int down = pick(8); down > 0; --down) {
            m_lastEvent += QStringLiteral(" Down");
            QTest::keyClick(menu, Qt::Key_Down);
        }
        m_lastEvent += QStringLiteral(" Return");
        QTest::keyClick(menu, Qt::Key_Return);
    });
    menus.start();

    std::map<Row, int> seen;
    std::map<std::pair<Row, Row>, int> transitions;
    Row before = row();
    QElapsedTimer took;
    took.start();
    for (int i = 0; i < events; ++i) {
        randomEvent();
        const Row now = row();
        QString fault = check(now);
        if (fault.isEmpty() && now != before && !allowed(before, now))
            fault = QStringLiteral("went from %1 to %2, which no event does")
                        .arg(QLatin1String(nameOf(before)), QLatin1String(nameOf(now)));
        if (!fault.isEmpty())
            QFAIL(qPrintable(QStringLiteral("after event %1 (%2), from %3: %4 (seed %5)")
                                 .arg(i)
                                 .arg(m_lastEvent, QLatin1String(nameOf(before)), fault)
                                 .arg(seed)));
        ++seen[now];
        if (now != before)
            ++transitions[{before, now}];
        before = now;
    }
    m_form = nullptr;

    QString summary;
    for (const auto& [r, n] : seen)
        summary += QStringLiteral(" %1:%2").arg(QLatin1String(nameOf(r))).arg(n);
    qInfo("%d events in %lld ms; events ending in each row:%s; %d sounds, %d pages opened", events,
          took.elapsed(), qPrintable(summary), m_fake.sounds(), int(m_fake.opened.size()));
    for (const auto& [t, n] : transitions)
        qInfo("  %s -> %s: %d", nameOf(t.first), nameOf(t.second), n);
    // Random input that never got the window into every row has not tried it.
    if (events >= 1000) {
        for (const Row r : {Row::Set, Row::Running, Row::Paused, Row::Ended})
            QVERIFY2(seen[r] > 0, nameOf(r));
    }
}

QTEST_MAIN(RandomInputTest)
#include "random_input_test.moc"
