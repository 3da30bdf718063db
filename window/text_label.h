#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

// A label that draws only its text, from its top left corner, in its font
// colour: whatever lies behind it shows through. Its background colour is kept
// but not painted, as with labels drawn by the desktop's visual styles.
//
// The clock's digits are repainted every second, and a transparent label
// makes each repaint paint what lies behind it first. So when what lies
// behind is one flat colour (the inside of a Shape, or the parent's own
// background) the label paints that colour itself, over its whole rectangle,
// from a picture of its text on that colour kept for labels that look alike:
// a repaint then copies pixels, without drawing glyphs or what is behind.
// A new text alone is painted by the next repaint() or, if none comes before
// the event loop runs again, by an update() then, so a label that is set and
// repainted at once is painted once; new texts of sibling labels set together
// are painted together, in one frame.
class TextLabel : public QWidget {
    Q_OBJECT
public:
    TextLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QColor fontColour() const { return m_colour; }
    void setFontColour(const QColor& colour);
    QColor backgroundColour() const { return m_background; }
    void setBackgroundColour(const QColor& colour) { m_background = colour; }

signals:
    void doubleClicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    void drawText(QPainter& painter) const;
    // The one colour that shows behind the whole label, if there is one.
    std::optional<QColor> flatBackdrop() const;
    // Paints the backdrop itself exactly when there is a flat one.
    void followBackdrop();

    void updateUnlessPainted();

    QString m_text;
    QColor m_colour;
    QColor m_background = Qt::white;
    bool m_textShown = true;  // the text on the screen is m_text
    bool m_updatePosted = false;
};
