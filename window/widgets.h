#pragma once

#include <QColor>
#include <QImage>
#include <QTimer>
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

// A rectangle with its outline drawn inside its bounds, over its fill.
class Shape : public QWidget {
    Q_OBJECT
public:
    Shape(const QColor& outline, int outlineWidth, const QColor& fill, QWidget* parent);

    QColor outline() const { return m_outline; }
    void setOutline(const QColor& colour);
    QColor fill() const { return m_fill; }
    void setFill(const QColor& colour);
    // Where the fill shows, in the parent's coordinates.
    QRect inside() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_outline;
    int m_outlineWidth;
    QColor m_fill;
};

// The size a picture is drawn at in a box, its proportions kept: the side
// that decides is fitted to the box and the other one truncated to whole
// pixels; if that side then exceeds the box, the other side is fitted instead.
QSize fitPicture(QSize picture, QSize box);

// The logo: drawn at its top left corner, fitted to its box without smoothing,
// with the colour of its bottom-left pixel left out. After the pointer rests on
// it for 500 ms it shows its hint for 2.5 s.
class Picture : public QWidget {
    Q_OBJECT
public:
    Picture(const QImage& image, const QString& hint, QWidget* parent);

    QSize drawnSize() const { return fitPicture(m_image.size(), size()); }
    // The picture as drawn at the given device pixel ratio.
    QImage rendered(qreal devicePixelRatio) const;
    QString hint() const { return m_hint; }

    static constexpr int hintDelayMs = 500;
    static constexpr int hintShownMs = 2500;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void showHint();

    QImage m_image;
    QString m_hint;
    QTimer m_hintTimer;
    mutable QImage m_cache;
    mutable qreal m_cacheRatio = 0;
};
