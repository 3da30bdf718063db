#pragma once

#include <QColor>
#include <QWidget>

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
    void setOutlineWidth(int width);

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    QColor m_outline;
    int m_outlineWidth;
    QColor m_fill;
};
