#pragma once

// The hall view's large digits: one line of text drawn as outlines as high
// as its box allows, narrowed (down to a limit) rather than made lower when
// the box is narrow, as on a 4:3 screen. Drawn from the font's outlines at
// the box's own size, so they are sharp at any size and on any DPI. Each
// character has its place, so a new second repaints only the characters
// that changed, not the whole box.

#include <QAccessible>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QWidget>

namespace accessibility {
class LiveRegion;
}

// Screen readers find the digits as one element named "Time left", its
// description the time in words, with one child: the notification that
// carries the hall's announcements.
class HallDigits : public QWidget {
    Q_OBJECT
public:
    explicit HallDigits(QWidget* parent = nullptr);
    ~HallDigits() override;

    // Spoken once by a screen reader, whatever has the focus.
    void announce(const QString& text);
    QAccessibleInterface* liveRegion() const;

    // Repaints only when something changed.
    void show(const QString& text, QColor ink, QColor paper);

    QString text() const { return m_text; }
    QColor ink() const { return m_ink; }
    QColor paper() const { return m_paper; }
    // Where the digits' outlines lie in this widget, for tests that measure them.
    QRectF inkRect() const;

    // The narrowest the digits are drawn, as a share of their own width.
    static constexpr double narrowest = 0.58;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    QRect cell(qsizetype index) const;

    QString m_text;
    QColor m_ink = Qt::white;
    QColor m_paper = Qt::black;
    QFont m_font;
    QList<QPainterPath> m_glyphs;  // each character's outline, fitted to the widget
    QList<double> m_edges;
    accessibility::LiveRegion* m_live = nullptr;  // owned by Qt's accessibility cache, by id
    QAccessible::Id m_liveId = 0;         // where each character's place begins, and the last ends
};
