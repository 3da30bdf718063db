#include "shape.h"

#include <QMouseEvent>
#include <QPainter>

Shape::Shape(const QColor& outline, int outlineWidth, const QColor& fill, QWidget* parent)
    : QWidget(parent), m_outline(outline), m_outlineWidth(outlineWidth), m_fill(fill)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Shape::setOutline(const QColor& colour)
{
    if (colour == m_outline)
        return;
    m_outline = colour;
    update();
}

void Shape::setFill(const QColor& colour)
{
    if (colour == m_fill)
        return;
    m_fill = colour;
    update();
}

void Shape::setOutlineWidth(int width)
{
    if (width == m_outlineWidth)
        return;
    m_outlineWidth = width;
    update();
}

// A shape no wider or higher than twice its outline is all outline: the
// edges meet and nothing is left for the fill. (Adjusting such a rectangle
// inward gives a negative size, which the painter would turn around and fill
// over the outline.)
QRect Shape::insideOf(QRect bounds, int outlineWidth)
{
    const QRect inner = bounds.adjusted(outlineWidth, outlineWidth, -outlineWidth, -outlineWidth);
    return inner.isValid() ? inner : QRect();
}

QRect Shape::inside() const
{
    return insideOf(geometry(), m_outlineWidth);
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_outline);
    const QRect inner = insideOf(rect(), m_outlineWidth);
    if (!inner.isEmpty())
        painter.fillRect(inner, m_fill);
}

void Shape::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
