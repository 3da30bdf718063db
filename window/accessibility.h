#pragma once

// What a screen reader user and a keyboard user get from the main window on
// top of what is drawn: a name, role and description for every control, the
// clock as one element that tells the time left in words instead of six
// digits, spoken announcements at the few moments of a run that matter, and
// the keys Qt leaves out (Enter on a button, Left and Right the right way
// round on the scroll bar). Nothing here changes what the window looks like.

#include <QAccessible>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>

#include "countdown.h"

class QWidget;

namespace accessibility {

// "1 hour 5 minutes left", "29 minutes 59 seconds left", "1 second left":
// hours, minutes and seconds in that order, a part that is zero left out, the
// singular for one. Zero or less is "No time left".
QString timeLeftInWords(int secondsLeft);

// "Not started", "Counting down", "Paused", "Time is up".
QString runStateInWords(countdown::RunState state);

// The clock as drawn, hours, minutes and seconds: "00:29:59".
QString clockFace(const countdown::State& state);

class LiveRegion;

// Takes an announcement to the system's own screen reader service, beside the
// accessible elements: the window's native handle and the text.
using SystemAnnouncer = std::function<void(std::uintptr_t window, std::u16string_view text)>;

// Owned by the window, which calls the hooks below from its handlers. The
// accessible elements it supplies look the form up through it, so once it is
// gone they answer with empty texts instead of reading a dead engine.
class WindowAccessibility : public QObject {
    Q_OBJECT
public:
    WindowAccessibility(QWidget& form, const countdown::Countdown& engine,
                        SystemAnnouncer announceToSystem);
    ~WindowAccessibility() override;

    // Names, descriptions and keys for the controls; once the layout is built.
    void describeControls();

    // The moments a screen reader announces, and nothing in between: a
    // per-second announcement makes a timer unusable by ear.
    void runStarted();
    void pauseToggled();
    void polled();  // after each poll; speaks at 15 and 5 minutes left and at zero

    // Our own labels do not report a new text the way Qt's widgets do.
    void nameChanged(QWidget* control);

    const countdown::Countdown& engine() const { return m_engine; }
    // The element whose name is the last announcement; a child of the clock.
    QAccessibleInterface* liveRegion() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void announce(const QString& text);

    QWidget& m_form;
    const countdown::Countdown& m_engine;
    SystemAnnouncer m_announceToSystem;
    LiveRegion* m_live = nullptr;  // owned by Qt's accessibility cache, by id
    QAccessible::Id m_liveId = 0;
    int m_lastCounted = -1;
};

// The one WindowAccessibility of the window that holds this widget, if any.
WindowAccessibility* ownerOf(const QWidget* widget);

}  // namespace accessibility
