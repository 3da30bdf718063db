/*
 * Draws a picture scaled to its box and shows a hint once the pointer rests on it. Painting goes
 * through `rendered`, which answers from its cache while the drawn size and pixel ratio hold, and
 * otherwise takes the source, scales it and clears one colour. The const methods fill mutable
 * fields, so merely asking for the drawn size can decode the source.
 */
#include "picture.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

QSize fitPicture(QSize picture, QSize box)
{
    // Also keeps the ratio below from dividing by zero.
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const double ratio = double(picture.width()) / picture.height();
    QSize fitted = picture.width() > picture.height()
                       ? QSize(box.width(), int(box.width() / ratio))
                       : QSize(int(box.height() * ratio), box.height());
    // A 580 x 689 picture in a 40 x 76 box first comes out 63 x 76, too wide, so the width decides
    // instead: 40 x 47.
    if (fitted.width() > box.width())
        fitted = QSize(box.width(), int(box.width() / ratio));
    else if (fitted.height() > box.height())
        fitted = QSize(int(box.height() * ratio), box.height());
    return fitted;
}

Picture::Picture(std::function<QImage()> source, const QString& hint, QWidget* parent)
    : QWidget(parent), m_source(std::move(source)), m_hint(hint)
{
    // Without tracking, moves arrive only while a button is held, and the hint could not wait for
    // rest.
    setMouseTracking(true);
    m_hintTimer.setSingleShot(true);
    m_hintTimer.setInterval(hintDelayMs);
    connect(&m_hintTimer, &QTimer::timeout, this, &Picture::showHint);
}

QSize Picture::sourceSize() const
{
    if (!m_sourceSize.isValid()) {
        m_image = m_source();
        m_sourceSize = m_image.size();
    }
    return m_sourceSize;
}

// The decoded source, or the source decoded again where it was let go.
QImage Picture::sourceImage() const
{
    // Called for its side effect: on first use it fills `m_image`, which saves a second decoding
    // here.
    sourceSize();
    return m_image.isNull() ? m_source() : m_image;
}

QImage Picture::rendered(qreal devicePixelRatio) const
{
    const QSize drawn = drawnSize();
    if (m_cacheRatio == devicePixelRatio && m_cacheSize == drawn && !m_cache.isNull())
        return m_cache;
    const QImage source = sourceImage();
    // Only the member lets go; `source` still holds the pixels needed below.
    m_image = QImage();
    // Nearest pixel, not averaged: rows and columns are dropped.
    QImage scaled = source.scaled(drawn * devicePixelRatio, Qt::IgnoreAspectRatio,
                                  Qt::FastTransformation);
    // The loop reads each line as 32-bit pixels and needs an alpha channel to clear.
    scaled = scaled.convertToFormat(QImage::Format_ARGB32);
    if (!source.isNull()) {
        // Taken from the source because scaling may drop its corner pixel. Nearest-pixel scaling
        // blends no colours, so an exact match, alpha ignored, is enough.
        const QRgb transparent = source.pixel(0, source.height() - 1);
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
    m_cacheSize = drawn;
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
