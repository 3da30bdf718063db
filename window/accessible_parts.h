#pragma once

// The accessible elements the main window needs beyond Qt's own: the clock as
// one element, the maker's strip as links, the frame lines and the seven clock
// labels kept out of the tree, and the live region that carries announcements.

#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

namespace accessibility {

// Makes Qt ask us first for the elements of the main window's own widgets.
// Installing it twice does nothing.
void installWindowParts();

// A child of the clock element with no widget behind it. Its name is the last
// announcement; a screen reader speaks it when it changes its name, or when
// it shows itself, as a notification does.
class LiveRegion : public QAccessibleInterface {
public:
    explicit LiveRegion(QWidget* clock) : m_clock(clock) {}

    void setAnnouncement(const QString& text) { m_text = text; }

    bool isValid() const override { return !m_clock.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override;

private:
    QPointer<QWidget> m_clock;
    QString m_text;
};

// The element of a widget whose one child is its live region (a widget with
// `liveRegion()`, the notification that carries its announcements), as a
// screen reader finds it below the element it speaks for.
template <typename Speaking>
class WithLiveRegion : public QAccessibleWidget {
public:
    WithLiveRegion(Speaking* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return live() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override { return index == 0 ? live() : nullptr; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child == live() ? 0 : -1;
    }

protected:
    const Speaking* speaking() const { return static_cast<const Speaking*>(widget()); }

private:
    QAccessibleInterface* live() const { return speaking()->liveRegion(); }
};

}  // namespace accessibility
