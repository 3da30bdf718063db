#include "app_resources.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <future>
#include <vector>

namespace app_resources {

namespace {

constexpr int iconSizes[] = {16, 24, 32, 48, 256};

std::vector<QImage> readIconImages()
{
    std::vector<QImage> images;
    for (int size : iconSizes)
        images.push_back(readPicture(QStringLiteral(":/resources/icon-%1.png").arg(size)));
    return images;
}

// Decoded ahead by decodeAhead(); each taken once.
std::future<QImage> logoAhead;
std::future<std::vector<QImage>> iconAhead;

}  // namespace

void decodeAhead()
{
    logoAhead = std::async(std::launch::async, [] { return readPicture(QString::fromLatin1(logoPath)); });
    iconAhead = std::async(std::launch::async, readIconImages);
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
    QIcon icon;
    for (const QImage& image : iconAhead.valid() ? iconAhead.get() : readIconImages())
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

}  // namespace app_resources
