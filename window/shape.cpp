/*
 * Paints a rectangle as two fills, the outline colour first and the fill colour over its middle; a
 * setter asks for a repaint only when its value differs.
 */
#include "shape.h"

#include <QMouseEvent>
#include <QPainter>

Shape::Shape(const QColor& outline, int outlineWidth, const QColor& fill, QWidget* parent)
    : QWidget(parent), m_outline(outline), m_outlineWidth(outlineWidth), m_fill(fill)
{
    // Qt then erases nothing beforehand, so paintEvent must cover the whole rectangle itself.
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

QRect Shape::inside() const
{
    const int w = m_outlineWidth;
    // Taken from geometry(), not rect() as in paintEvent: 100 x 50 at (10, 20) with outline 2
    // gives 96 x 46 at (12, 22).
    return geometry().adjusted(w, w, -w, -w);
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_outline);
    // A shape no wider or higher than its outline is outline only.
    const int w = m_outlineWidth;
    const QRect inner = rect().adjusted(w, w, -w, -w);
    if (inner.isValid())
        painter.fillRect(inner, m_fill);
}

void Shape::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
