#include "shape.h"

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

QRect Shape::inside() const
{
    const int w = m_outlineWidth;
    return geometry().adjusted(w, w, -w, -w);
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_outline);
    const int w = m_outlineWidth;
    painter.fillRect(rect().adjusted(w, w, -w, -w), m_fill);
}
