#include "app_resources.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

namespace app_resources {

QImage readPicture(const QString& path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage logoImage()
{
    return readPicture(QString::fromLatin1(logoPath));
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
