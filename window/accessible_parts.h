#pragma once

// The accessible elements the main window needs beyond Qt's own: the clock as
// one element, the maker's strip as links, the frame lines and the seven clock
// labels kept out of the tree, and the live region that carries announcements.

#include <QAccessibleInterface>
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

}  // namespace accessibility
