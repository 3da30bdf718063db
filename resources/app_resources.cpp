#include "app_resources.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

namespace app_resources {

namespace {

void nameTheFormat(QImageReader& reader)
{
    reader.setFormat(QFileInfo(reader.fileName()).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
}

}  // namespace

QImage readPicture(const QString& path)
{
    QImageReader reader(path);
    nameTheFormat(reader);
    return reader.read();
}

QSize pictureSize(const QString& path)
{
    QImageReader reader(path);
    nameTheFormat(reader);
    return reader.size();
}

QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 256})
        icon.addPixmap(QPixmap::fromImage(
            readPicture(QStringLiteral(":/resources/icon-%1.png").arg(size))));
    return icon;
}

}  // namespace app_resources
