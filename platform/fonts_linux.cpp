#include "fonts.h"

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QResource>
#include <QString>
#include <QStringList>
#include <fontconfig/fontconfig.h>
#include <qpa/qplatformfontdatabase.h>
#include <malloc.h>
#include <algorithm>
#include <future>

#include "app_resources.h"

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

// The banner's face as the program carries it. The font library reads the
// stored resource in place, so only the glyphs drawn are ever paged in. With
// the system's 17 MB Kai collection instead, each glyph read maps 64 kB of
// it into the process (the kernel's fault-around): about 4 MB for the banner.
void loadBannerFace()
{
    const QResource face(QString::fromLatin1(app_resources::bannerFontPath));
    if (!face.isValid() || face.compressionAlgorithm() != QResource::NoCompression)
        return;
    QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
        reinterpret_cast<const char*>(face.data()), static_cast<qsizetype>(face.size())));
}

// Fontconfig's configuration and caches, read once per process (about 8 ms
// here, as long as connecting to the display), done on a second thread.
// Qt gives them back at its end once its font database took them over; a
// program that ends before that (a bad --screen) gives them back here.
struct FontLibraryRead {
    std::future<void> reading;
    ~FontLibraryRead()
    {
        if (reading.valid()) {
            reading.get();
            FcFini();
        }
    }
};

std::future<void>& fontLibraryRead()
{
    static FontLibraryRead read;
    return read.reading;
}

// Whether Qt's font database holds a family of that name. Its list is read
// instead of asking QFontDatabase::hasFamily(), which runs all of
// fontconfig's substitution rules for every name asked (about 0.2 ms each on
// the way to the first paint). A family from several foundries is listed as
// "Name [Foundry]".
bool holds(const QStringList& families, const QString& family)
{
    const QString withFoundry = family + QStringLiteral(" [");
    return std::any_of(families.begin(), families.end(), [&](const QString& name) {
        return name.compare(family, Qt::CaseInsensitive) == 0 || name.startsWith(withFoundry, Qt::CaseInsensitive);
    });
}

struct Substitute {
    const char* family;
    QStringList faces;  // tried in this order
};

}  // namespace

void prepareFontLibrary()
{
    fontLibraryRead() = std::async(std::launch::async, [] {
        FcInit();
        // Reading the configuration leaves freed pages in this thread's own
        // malloc arena, where nothing else would reuse them.
        malloc_trim(0);
    });
}

void registerFontSubstitutes()
{
    // Qt's own FcInit() would read the configuration a second time meanwhile.
    if (fontLibraryRead().valid())
        fontLibraryRead().get();
    const QStringList installed = QFontDatabase::families();
    if (!holds(installed, QStringLiteral("Tahoma")))
        loadWineTahoma();
    if (!holds(installed, QStringLiteral("DFKai-SB")))
        loadBannerFace();

    const Substitute substitutes[] = {
        // Same metrics as Times New Roman, so the digits fill their boxes alike.
        {"Times New Roman", {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}},
        // Only when Wine's Tahoma could not be loaded.
        {"Tahoma", {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}},
        // A Kai face with the traditional Chinese forms of the banner: the
        // program's own cut of AR PL UKai TW, then the full font should the
        // cut not load.
        {"DFKai-SB", {QStringLiteral("Talvenor Banner Kai"), QStringLiteral("AR PL UKai TW"),
                      QStringLiteral("AR PL UKai CN")}},
        // Sturdy strokes and a large x-height, like Ebrima: the web address
        // stays legible in thin lime on white.
        {"Ebrima", {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}},
    };
    // Read again: with the faces just loaded.
    const QStringList families = QFontDatabase::families();
    for (const Substitute& substitute : substitutes) {
        const QString family = QString::fromLatin1(substitute.family);
        if (holds(families, family))
            continue;
        // The first face the machine has also answers to the Windows name.
        // A name Qt's font database does not know costs a search of every
        // font for fallbacks (fontconfig's FcFontSort, a millisecond or more)
        // at the first paint of each label, before the substitutes are tried.
        for (const QString& face : substitute.faces) {
            if (holds(families, face)) {
                QPlatformFontDatabase::registerAliasToFontFamily(face, family);
                break;
            }
        }
        // Still the way to the substitutes should Qt rebuild its database.
        QFont::insertSubstitutions(family, substitute.faces);
    }
}

}  // namespace platform
