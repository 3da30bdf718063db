#include "accessibility.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QWindow>

#include "accessible_parts.h"

namespace accessibility {

namespace {

QHash<const QWidget*, WindowAccessibility*>& owners()
{
    static QHash<const QWidget*, WindowAccessibility*> byForm;
    return byForm;
}

const char* const buttonNames[] = {"btnStart", "btnPause", "btnReset"};

}  // namespace

QString timeLeftInWords(int secondsLeft)
{
    //: The clock at zero, as a screen reader says it.
    if (secondsLeft <= 0)
        return QCoreApplication::translate("accessibility", "No time left");
    const int hours = secondsLeft / 3600;
    const int minutes = secondsLeft / 60 % 60;
    const int seconds = secondsLeft % 60;
    QStringList parts;
    if (hours > 0)
        parts << QCoreApplication::translate("accessibility", "%n hour(s)", nullptr, hours);
    if (minutes > 0)
        parts << QCoreApplication::translate("accessibility", "%n minute(s)", nullptr, minutes);
    if (seconds > 0)
        parts << QCoreApplication::translate("accessibility", "%n second(s)", nullptr, seconds);
    //: The time left on the clock, as a screen reader says it; %1 is "1 hour 5 minutes".
    return QCoreApplication::translate("accessibility", "%1 left")
        .arg(parts.join(QLatin1Char(' ')));
}

QString runStateInWords(countdown::RunState state)
{
    switch (state) {
        case countdown::RunState::Idle:
            return QCoreApplication::translate("accessibility", "Not started");
        case countdown::RunState::Running:
            return QCoreApplication::translate("accessibility", "Counting down");
        case countdown::RunState::Paused:
            return QCoreApplication::translate("accessibility", "Paused");
        case countdown::RunState::Ended:
            return QCoreApplication::translate("accessibility", "Time is up");
    }
    return {};
}

QString clockFace(const countdown::State& state)
{
    return QString::asprintf("%02d:%02d:%02d", state.HH, state.MM, state.SS);
}

WindowAccessibility* ownerOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (WindowAccessibility* owner = owners().value(w))
            return owner;
    return nullptr;
}

// Registered before the form builds its controls, so that the elements Qt
// makes for them, whenever it first asks, are ours.
WindowAccessibility::WindowAccessibility(QWidget& form, const countdown::Countdown& engine,
                                         SystemAnnouncer announceToSystem)
    : m_form(form), m_engine(engine), m_announceToSystem(std::move(announceToSystem))
{
    owners().insert(&m_form, this);
    installWindowParts();
}

WindowAccessibility::~WindowAccessibility()
{
    owners().remove(&m_form);
    if (m_liveId)
        QAccessible::deleteAccessibleInterface(m_liveId);
}

void WindowAccessibility::describeControls()
{
    auto* bar = m_form.findChild<QScrollBar*>(QStringLiteral("sbSetClock"));
    //: The name of the scroll bar that sets the minutes.
    bar->setAccessibleName(QCoreApplication::translate("accessibility", "Minutes"));
    bar->setAccessibleDescription(
        QCoreApplication::translate("accessibility", "Length of the countdown, 1 to 180 minutes"));
    bar->installEventFilter(this);

    // The buttons keep their captions as names, so PAUSE reads RESUME when it says so.
    const QString descriptions[] = {
        QCoreApplication::translate("accessibility", "Starts the countdown"),
        QCoreApplication::translate("accessibility", "Pauses the countdown, or resumes it"),
        QCoreApplication::translate("accessibility",
                                    "Stops the countdown and sets the clock back to the minutes "
                                    "chosen")};
    for (int i = 0; i < 3; ++i) {
        auto* button = m_form.findChild<QPushButton*>(QLatin1String(buttonNames[i]));
        button->setAccessibleDescription(descriptions[i]);
        button->installEventFilter(this);
    }

    m_live = new LiveRegion(m_form.findChild<QWidget*>(QStringLiteral("ClockBackGround")));
    m_liveId = QAccessible::registerAccessibleInterface(m_live);
}

QAccessibleInterface* WindowAccessibility::liveRegion() const
{
    return m_live;
}

void WindowAccessibility::runStarted()
{
    m_lastCounted = m_engine.state().Counter;
    //: %1 is the time left in words, "16 minutes left".
    announce(QCoreApplication::translate("accessibility", "Countdown started, %1")
                 .arg(timeLeftInWords(m_lastCounted)));
}

void WindowAccessibility::pauseToggled()
{
    const QString left = timeLeftInWords(m_engine.state().Counter);
    //: Announced at PAUSE and at RESUME; %1 is the time left in words.
    if (m_engine.runState() == countdown::RunState::Paused)
        announce(QCoreApplication::translate("accessibility", "Countdown paused, %1").arg(left));
    else if (m_engine.runState() == countdown::RunState::Running)
        announce(QCoreApplication::translate("accessibility", "Countdown resumed, %1").arg(left));
}

void WindowAccessibility::polled()
{
    const int left = m_engine.state().Counter;
    if (left == m_lastCounted)
        return;  // most polls count nothing
    m_lastCounted = left;
    if (m_engine.runState() == countdown::RunState::Ended)
        announce(QCoreApplication::translate("accessibility", "Time is up"));
    else if (countdown::phaseFor(left).sound)
        announce(timeLeftInWords(left));  // the warnings come with the warning sounds
}

void WindowAccessibility::nameChanged(QWidget* control)
{
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

// Qt has no announcement event before 6.8. The live region changes its name
// and says so, for the readers that follow a live region. Orca speaks a name
// change only of the focused control, and Qt's Linux bridge passes no alerts
// on, but a notification that shows itself is spoken whatever has the focus:
// so the live region is a notification, and shows itself anew with each text,
// after its name change, which brings the new text to the reader first. The
// alert is for the bridges that pass alerts on. Windows' readers get the
// system's own notification as well.
void WindowAccessibility::announce(const QString& text)
{
    if (!m_live)
        return;
    m_live->setAnnouncement(text);
    QAccessibleEvent nameChanged(m_live, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleEvent shown(m_live, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    QAccessibleEvent alert(m_live, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    const QWindow* window = m_form.windowHandle();
    if (m_announceToSystem && window)
        m_announceToSystem(window->winId(), text.toStdU16String());
}

bool WindowAccessibility::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;

    // A QPushButton outside a dialog takes only Space; Enter presses it too,
    // once per press, not again while the key is held.
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if (!key->isAutoRepeat() && button->isEnabled())
            button->click();
        return true;
    }

    // QScrollBar swaps Left and Right on a horizontal bar (its controls are
    // inverted so that Down and Page Down move on, as in any scroll bar).
    // Left moves the thumb left, toward 1 minute, as the arrows on screen do.
    if (auto* bar = qobject_cast<QScrollBar*>(watched)) {
        if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)
            return false;
        const bool towardMinimum = (key->key() == Qt::Key_Left) != bar->isRightToLeft();
        bar->triggerAction(towardMinimum ? QAbstractSlider::SliderSingleStepSub
                                         : QAbstractSlider::SliderSingleStepAdd);
        return true;
    }
    return false;
}

}  // namespace accessibility
