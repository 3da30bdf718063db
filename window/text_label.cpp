#include "text_label.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "picture_store.h"
#include "shape.h"
#include "x11_settle.h"

#include <QRegion>
#include <algorithm>

namespace {

// The part of a label's picture that is not its backdrop, with its place in
// the picture as the image's offset: a digit leaves rows above and below it
// bare, and only the ink needs keeping. The part's edges fall on whole
// logical pixels, so it is drawn back exactly where it was; at a fractional
// pixel ratio the picture is kept whole.
QImage inkPart(const QImage& picture, QRgb backdrop)
{
    const qreal ratio = picture.devicePixelRatio();
    const int step = int(ratio);
    if (step != ratio)
        return picture;
    int top = picture.height(), bottom = -1, left = picture.width(), right = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (line[x] != backdrop) {
                top = std::min(top, y);
                bottom = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    if (bottom < 0)
        top = bottom = left = right = 0;  // nothing drawn: one pixel of backdrop
    // Out to whole logical pixels.
    top -= top % step;
    left -= left % step;
    bottom += step - 1 - bottom % step;
    right += step - 1 - right % step;
    QImage ink = picture.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
    ink.setDevicePixelRatio(ratio);
    ink.setOffset(QPoint(left, top) / step);
    return ink;
}

}  // namespace

TextLabel::TextLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_text(text), m_colour(colour)
{
    setFont(font);
}

void TextLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_textShown = false;
    // New texts set together are shown together: once a sibling also waits
    // with a new text, all of them are marked for the next paint, so the
    // first repaint shows them in one frame and no one sees half a change.
    bool together = false;
    if (QWidget* parent = parentWidget()) {
        for (QObject* sibling : parent->children()) {
            auto* label = qobject_cast<TextLabel*>(sibling);
            if (label != nullptr && label != this && !label->m_textShown) {
                label->update();
                together = true;
            }
        }
    }
    if (together) {
        update();
    } else if (!m_updatePosted) {
        m_updatePosted = true;
        QMetaObject::invokeMethod(this, &TextLabel::updateUnlessPainted, Qt::QueuedConnection);
    }
}

void TextLabel::updateUnlessPainted()
{
    m_updatePosted = false;
    if (!m_textShown)
        update();
}

void TextLabel::setFontColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

bool TextLabel::event(QEvent* event)
{
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
            followBackdrop();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

std::optional<QColor> TextLabel::flatBackdrop() const
{
    const QWidget* parent = parentWidget();
    // A parent of another class may draw more than its background.
    if (isWindow() || parent == nullptr || parent->metaObject() != &QWidget::staticMetaObject)
        return std::nullopt;
    const QRect area = geometry();
    const QObjectList& siblings = parent->children();
    // The nearest sibling below that reaches into the label decides; only
    // where there is none does the parent's background show.
    for (qsizetype i = siblings.indexOf(const_cast<TextLabel*>(this)) - 1; i >= 0; --i) {
        const auto* below = qobject_cast<const QWidget*>(siblings.at(i));
        if (below == nullptr || below->isHidden() || !below->geometry().intersects(area))
            continue;
        const auto* shape = qobject_cast<const Shape*>(below);
        if (shape != nullptr && shape->inside().contains(area) && shape->fill().alpha() == 255)
            return shape->fill();
        return std::nullopt;
    }
    const QBrush& background = parent->palette().brush(parent->backgroundRole());
    if (!parent->autoFillBackground() || background.style() != Qt::SolidPattern ||
        !background.isOpaque())
        return std::nullopt;
    return background.color();
}

void TextLabel::followBackdrop()
{
    const bool flat = flatBackdrop().has_value();
    if (flat == testAttribute(Qt::WA_OpaquePaintEvent))
        return;
    setAttribute(Qt::WA_OpaquePaintEvent, flat);
    update();
}

void TextLabel::drawText(QPainter& painter) const
{
    painter.setFont(font());
    painter.setPen(m_colour);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
}

void TextLabel::paintEvent(QPaintEvent* event)
{
    if (event->rect().contains(rect()))
        m_textShown = true;
    const std::optional<QColor> backdrop = flatBackdrop();
    const bool opaque = testAttribute(Qt::WA_OpaquePaintEvent);
    if (backdrop.has_value() != opaque) {
        // Something behind the label moved: paint as best we can now and
        // follow it from the next frame on.
        QMetaObject::invokeMethod(this, &TextLabel::followBackdrop, Qt::QueuedConnection);
    }
    QPainter painter(this);
    if (!backdrop.has_value() || !opaque) {
        if (opaque)
            painter.fillRect(rect(), m_background);
        drawText(painter);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    PictureStore::Key key{m_text, font(), m_colour.rgba(), backdrop->rgba(), size(), ratio};
    QImage picture = PictureStore::shared().find(key);
    if (picture.isNull()) {
        // Drawn as it would be on the window itself: opaque pixels, the same
        // format and the same colour under the glyphs' edges.
        picture = QImage(size() * ratio, QImage::Format_RGB32);
        picture.setDevicePixelRatio(ratio);
        picture.fill(*backdrop);
        QPainter onPicture(&picture);
        drawText(onPicture);
        onPicture.end();
        picture = inkPart(picture, backdrop->rgb());
        PictureStore::shared().add(std::move(key), picture);
    }
    const QRect ink(picture.offset(), picture.deviceIndependentSize().toSize());
    for (const QRect& bare : QRegion(rect()).subtracted(ink))
        painter.fillRect(bare, *backdrop);
    painter.drawImage(ink.topLeft(), picture);
    settleWindowSoon(window());
}

void TextLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
