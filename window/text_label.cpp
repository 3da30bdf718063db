#include "text_label.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "picture_store.h"
#include "shape.h"
#include "x11_settle.h"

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
        PictureStore::shared().add(std::move(key), picture);
    }
    painter.drawImage(QPoint(0, 0), picture);
    settleWindowSoon(window());
}

void TextLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
