#include "hall_digits.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>

namespace {

// Outlines are made at this size and scaled: the glyphs' shapes, not their
// hinting at one size, decide the proportions.
constexpr int outlinePixels = 200;
constexpr double sideMargin = 0.02;  // of the box's width, left and right
constexpr double endMargin = 0.04;   // of its height, above and below

}  // namespace

HallDigits::HallDigits(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hallDigits"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Arial"), QStringLiteral("Sans Serif")});
    m_font.setBold(true);
    m_font.setPixelSize(outlinePixels);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HallDigits::show(const QString& text, QColor ink, QColor paper)
{
    if (text == m_text && ink == m_ink && paper == m_paper)
        return;
    m_text = text;
    m_ink = ink;
    m_paper = paper;
    fit();
    update();
}

void HallDigits::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fit();
}

void HallDigits::fit()
{
    QPainterPath path;
    path.addText(0, 0, m_font, m_text);
    // The box is set by the widest digits, so the text keeps its place and
    // size as the digits change: every digit is measured as an 8.
    QString widest = m_text;
    for (QChar& c : widest)
        if (c.isDigit())
            c = QLatin1Char('8');
    QPainterPath box;
    box.addText(0, 0, m_font, widest);
    const QRectF ink = box.boundingRect();
    if (ink.isEmpty() || width() <= 0 || height() <= 0) {
        m_path = {};
        return;
    }
    const double boxWidth = width() * (1 - 2 * sideMargin);
    const double boxHeight = height() * (1 - 2 * endMargin);
    double scale = boxHeight / ink.height();
    double narrow = std::min(1.0, boxWidth / (ink.width() * scale));
    if (narrow < narrowest) {
        scale *= narrow / narrowest;
        narrow = narrowest;
    }
    const double drawnWidth = ink.width() * scale * narrow;
    const double drawnHeight = ink.height() * scale;
    QTransform fitted;
    fitted.translate((width() - drawnWidth) / 2, (height() - drawnHeight) / 2);
    fitted.scale(scale * narrow, scale);
    fitted.translate(-ink.left(), -ink.top());
    m_path = fitted.map(path);
}

QRectF HallDigits::inkRect() const
{
    return m_path.boundingRect();
}

void HallDigits::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_paper);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(m_path, m_ink);
}
