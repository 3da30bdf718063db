#include "widgets.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <vector>

namespace {

// Pictures of label texts, shared by the labels that look alike: the clock's
// seconds show the same ten digits over and over, and each is drawn once.
// The least recently used go first once the pictures pass the budget.
class PictureStore {
public:
    struct Key {
        QString text;
        QFont font;
        QRgb colour;
        QRgb backdrop;
        QSize size;
        qreal ratio;
        bool operator==(const Key&) const = default;
    };

    QImage find(const Key& key)
    {
        const auto hit = std::find_if(m_entries.begin(), m_entries.end(),
                                      [&key](const Entry& e) { return e.key == key; });
        if (hit == m_entries.end())
            return {};
        std::rotate(hit, hit + 1, m_entries.end());
        return m_entries.back().picture;
    }

    void add(Key key, const QImage& picture)
    {
        const qreal ratio = picture.devicePixelRatio();
        const auto budget = qsizetype(budgetBytesAt1x * ratio * ratio);
        m_bytes += picture.sizeInBytes();
        while (!m_entries.empty() && m_bytes > budget) {
            m_bytes -= m_entries.front().picture.sizeInBytes();
            m_entries.erase(m_entries.begin());
        }
        m_entries.push_back({std::move(key), picture});
    }

private:
    // The ten digits at both clock sizes take 0.8 MB at a device pixel ratio of 1.
    static constexpr qsizetype budgetBytesAt1x = qsizetype(1) << 20;

    struct Entry {
        Key key;
        QImage picture;
    };
    std::vector<Entry> m_entries;
    qsizetype m_bytes = 0;
};

PictureStore& pictureStore()
{
    static PictureStore store;
    return store;
}

// On X11, Qt hands the window's pixels to the X server through shared memory
// and, before painting over pixels it has handed over since the server last
// answered, waits for an answer from the server. After a second of idleness
// the server takes about a millisecond to wake and answer, and the first
// repaint of every step would wait for it. So once labels have painted, two
// one-pixel repaints in the window's corner, away from the labels, get that
// answer between the steps instead: the first waits for it, the second leaves
// only its own pixel handed over, which no label's repaint touches.
bool g_settlePosted = false;
bool g_settling = false;

void settleWindowSoon(QWidget* window)
{
    static const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!x11 || g_settlePosted || g_settling)
        return;
    g_settlePosted = true;
    QMetaObject::invokeMethod(
        window,
        [window] {
            g_settlePosted = false;
            g_settling = true;
            // The widget that shows there: Qt leaves out of a repaint
            // whatever opaque children cover.
            QWidget* corner = window->childAt(0, 0);
            if (corner == nullptr)
                corner = window;
            const QRect pixel(corner->mapFrom(window, QPoint(0, 0)), QSize(1, 1));
            corner->repaint(pixel);
            corner->repaint(pixel);
            g_settling = false;
        },
        Qt::QueuedConnection);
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
    QImage picture = pictureStore().find(key);
    if (picture.isNull()) {
        // Drawn as it would be on the window itself: opaque pixels, the same
        // format and the same colour under the glyphs' edges.
        picture = QImage(size() * ratio, QImage::Format_RGB32);
        picture.setDevicePixelRatio(ratio);
        picture.fill(*backdrop);
        QPainter onPicture(&picture);
        drawText(onPicture);
        onPicture.end();
        pictureStore().add(std::move(key), picture);
    }
    painter.drawImage(QPoint(0, 0), picture);
    settleWindowSoon(window());
}

void TextLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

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

QSize fitPicture(QSize picture, QSize box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const double ratio = double(picture.width()) / picture.height();
    QSize fitted = picture.width() > picture.height()
                       ? QSize(box.width(), int(box.width() / ratio))
                       : QSize(int(box.height() * ratio), box.height());
    if (fitted.width() > box.width())
        fitted = QSize(box.width(), int(box.width() / ratio));
    else if (fitted.height() > box.height())
        fitted = QSize(int(box.height() * ratio), box.height());
    return fitted;
}

Picture::Picture(const QImage& image, const QString& hint, QWidget* parent)
    : QWidget(parent), m_image(image), m_hint(hint)
{
    setMouseTracking(true);
    m_hintTimer.setSingleShot(true);
    m_hintTimer.setInterval(hintDelayMs);
    connect(&m_hintTimer, &QTimer::timeout, this, &Picture::showHint);
}

QImage Picture::rendered(qreal devicePixelRatio) const
{
    if (m_cacheRatio == devicePixelRatio && !m_cache.isNull())
        return m_cache;
    const QSize drawn = drawnSize();
    // Nearest pixel, not averaged: rows and columns are dropped.
    QImage scaled = m_image.scaled(drawn * devicePixelRatio, Qt::IgnoreAspectRatio,
                                   Qt::FastTransformation);
    scaled = scaled.convertToFormat(QImage::Format_ARGB32);
    if (!m_image.isNull()) {
        const QRgb transparent = m_image.pixel(0, m_image.height() - 1);
        for (int y = 0; y < scaled.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(scaled.scanLine(y));
            for (int x = 0; x < scaled.width(); ++x)
                if ((line[x] & 0xffffff) == (transparent & 0xffffff))
                    line[x] = 0;
        }
    }
    scaled.setDevicePixelRatio(devicePixelRatio);
    m_cache = scaled;
    m_cacheRatio = devicePixelRatio;
    return m_cache;
}

void Picture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), rendered(devicePixelRatioF()));
}

void Picture::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void Picture::mouseMoveEvent(QMouseEvent*)
{
    // The hint waits for the pointer to come to rest.
    if (!QToolTip::isVisible())
        m_hintTimer.start();
}

void Picture::enterEvent(QEnterEvent*)
{
    m_hintTimer.start();
}

void Picture::leaveEvent(QEvent*)
{
    m_hintTimer.stop();
    QToolTip::hideText();
}

void Picture::showHint()
{
    QToolTip::showText(QCursor::pos(), m_hint, this, rect(), hintShownMs);
}
