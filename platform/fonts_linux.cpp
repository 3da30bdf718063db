#include "fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace platform {

namespace {

// Wine's Tahoma is drawn to stand in for the original and bears its name.
// Fontconfig does not index Wine's folder, so the file is loaded into the
// application. The layout uses the regular face only.
void loadWineTahoma()
{
    const QString path = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (QFile::exists(path))
        QFontDatabase::addApplicationFont(path);
}

struct Substitute {
    const char* family;
    QStringList faces;  // tried in this order
};

}  // namespace

void registerFontSubstitutes()
{
    const QString tahoma = QStringLiteral("Tahoma");
    if (!QFontDatabase::hasFamily(tahoma))
        loadWineTahoma();

    const Substitute substitutes[] = {
        // Same metrics as Times New Roman, so the digits fill their boxes alike.
        {"Times New Roman", {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}},
        // Only when Wine's Tahoma could not be loaded.
        {"Tahoma", {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}},
        // A Kai face with the traditional Chinese forms of the banner.
        {"DFKai-SB", {QStringLiteral("AR PL UKai TW"), QStringLiteral("AR PL UKai CN")}},
        // Sturdy strokes and a large x-height, like Ebrima: the web address
        // stays legible in thin lime on white.
        {"Ebrima", {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}},
    };
    for (const Substitute& substitute : substitutes) {
        const QString family = QString::fromLatin1(substitute.family);
        if (!QFontDatabase::hasFamily(family))
            QFont::insertSubstitutions(family, substitute.faces);
    }
}

}  // namespace platform
