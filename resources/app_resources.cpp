#include "app_resources.h"

#include <QSize>
#include <QString>

namespace app_resources {

QImage logoImage()
{
    return QImage(QString::fromLatin1(logoPath));
}

QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 256}) {
        icon.addFile(QStringLiteral(":/resources/icon-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace app_resources
