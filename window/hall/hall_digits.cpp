#include "hall_digits.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>
#include <algorithm>

#include "accessible_parts.h"

namespace {

// Outlines are made at this size and scaled: the glyphs' shapes, not their
// hinting at one size, decide the proportions.
constexpr int outlinePixels = 200;
constexpr double sideMargin = 0.02;  // of the box's width, left and right
constexpr double endMargin = 0.04;   // of its height, above and below

using DigitsElement = accessibility::WithLiveRegion<HallDigits>;

QAccessibleInterface* digitsFactory(const QString& className, QObject* object)
{
    if (className != u"HallDigits" || !object || !object->isWidgetType())
        return nullptr;
    return new DigitsElement(static_cast<HallDigits*>(object), QAccessible::StaticText);
}

}  // namespace

HallDigits::~HallDigits()
{
    QAccessible::deleteAccessibleInterface(m_liveId);
}

QAccessibleInterface* HallDigits::liveRegion() const
{
    return m_live;
}

// Polite, as the window's: the notification shows itself with the new text.
void HallDigits::announce(const QString& text)
{
    m_live->setAnnouncement(text);
    QAccessibleEvent nameChanged(m_live, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleEvent shown(m_live, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

HallDigits::HallDigits(QWidget* parent) : QWidget(parent)
{
    static const bool installed = (QAccessible::installFactory(digitsFactory), true);
    Q_UNUSED(installed);
    m_live = new accessibility::LiveRegion(this);
    m_liveId = QAccessible::registerAccessibleInterface(m_live);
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
    const bool samePlaces = text.size() == m_text.size() && ink == m_ink && paper == m_paper &&
                            !m_glyphs.isEmpty();
    const QString before = m_text;
    m_text = text;
    m_ink = ink;
    m_paper = paper;
    if (!samePlaces) {
        fit();
        update();
        return;
    }
    fit();
    QRegion changed;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] != before[i])
            changed += cell(i);
    update(changed);
}

void HallDigits::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fit();
}

void HallDigits::fit()
{
    m_glyphs.clear();
    m_edges.clear();
    // The box is set by the widest digits, so the text keeps its place and
    // size as the digits change: every digit is measured as an 8.
    QString widest = m_text;
    for (QChar& c : widest)
        if (c.isDigit())
            c = QLatin1Char('8');
    QPainterPath box;
    box.addText(0, 0, m_font, widest);
    const QRectF ink = box.boundingRect();
    if (ink.isEmpty() || width() <= 0 || height() <= 0)
        return;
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
    // Each character at its place in the line, as the whole line lays it out.
    const QFontMetricsF metrics(m_font);
    for (qsizetype i = 0; i <= m_text.size(); ++i)
        m_edges << fitted.map(QPointF(metrics.horizontalAdvance(m_text.left(i)), 0)).x();
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        QPainterPath glyph;
        glyph.addText(metrics.horizontalAdvance(m_text.left(i)), 0, m_font, QString(m_text[i]));
        m_glyphs << fitted.map(glyph);
    }
}

// A character's place: from its start to the next one's, the whole height,
// with a pixel to spare for the edges' antialiasing.
QRect HallDigits::cell(qsizetype index) const
{
    return QRectF(QPointF(m_edges[index] - 2, 0), QPointF(m_edges[index + 1] + 2, height()))
        .toAlignedRect();
}

QRectF HallDigits::inkRect() const
{
    QRectF all;
    for (const QPainterPath& glyph : m_glyphs)
        all |= glyph.boundingRect();
    return all;
}

void HallDigits::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_paper);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QPainterPath& glyph : m_glyphs)
        if (glyph.boundingRect().intersects(event->rect()))
            painter.fillPath(glyph, m_ink);
}
