#include "app_resources.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <future>
#include <iterator>

namespace app_resources {

namespace {

constexpr int iconSizes[] = {16, 24, 32, 48, 256};

// The icon's images read from the resources whenever a size is asked for and
// kept by no one: a window's icon is handed to the window system when the
// window is made, and 0.3 MB of decoded images would otherwise stay for it.
class ResourceIconEngine : public QIconEngine {
public:
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int drawn = drawnSizeFor(size);
        return QSize(drawn, drawn).scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage image = readPicture(QStringLiteral(":/resources/icon-%1.png").arg(drawnSizeFor(size)));
        const QSize actual = actualSize(size, mode, state);
        if (image.size() != actual)
            image = image.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return QPixmap::fromImage(std::move(image));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int drawn : iconSizes)
            sizes << QSize(drawn, drawn);
        return sizes;
    }

    QIconEngine* clone() const override { return new ResourceIconEngine; }
    QString key() const override { return QStringLiteral("talvenor-resources"); }

private:
    // The smallest image drawn at least as large as asked, else the largest.
    static int drawnSizeFor(const QSize& size)
    {
        const int wanted = qMax(size.width(), size.height());
        for (int drawn : iconSizes)
            if (drawn >= wanted)
                return drawn;
        return iconSizes[std::size(iconSizes) - 1];
    }
};

// Decoded ahead by decodeAhead(); taken once.
std::future<QImage> logoAhead;

}  // namespace

void decodeAhead()
{
    logoAhead = std::async(std::launch::async, [] { return readPicture(QString::fromLatin1(logoPath)); });
}

QImage readPicture(const QString& path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage logoImage()
{
    if (logoAhead.valid())
        return logoAhead.get();
    return readPicture(QString::fromLatin1(logoPath));
}

QIcon applicationIcon()
{
    return QIcon(new ResourceIconEngine);
}

}  // namespace app_resources
