#include "platform/fonts.h"
#include "platform/system_sound.h"
#include "platform/web_page.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLocalServer>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <map>

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void makerPageIsHttpRootOfConfiguredHost();
    void layoutFontsResolveToCloseFaces_data();
    void layoutFontsResolveToCloseFaces();
    void bannerFaceDrawsLikeTheFullKaiFont();
    void bannerFaceFallsBackForOtherTexts();
    void openWebPageHandsAddressToDesktopOpener();
    void soundsFallBackToBellWithoutServer();
    // Leaves the sound thread hanging on a silent server: keep it last.
    void hungServerNeverHoldsSoundsBack();

private:
    std::map<QString, bool> m_installed;  // the layout's families, before substitution
};

namespace {

const char* const kLayoutFamilies[] = {"Times New Roman", "Tahoma", "DFKai-SB", "Ebrima"};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

void PlatformTest::initTestCase()
{
    for (const char* family : kLayoutFamilies)
        m_installed[QString::fromLatin1(family)] = QFontDatabase::hasFamily(family);
    platform::registerFontSubstitutes();
}

void PlatformTest::makerPageIsHttpRootOfConfiguredHost()
{
    const QString host = QStringLiteral(EXPECTED_WEB_HOST);
    QCOMPARE(platform::makerHost(), host);
    const QUrl url = platform::makerPageUrl();
    QVERIFY(url.isValid());
    QCOMPARE(url.toString(QUrl::FullyEncoded), QStringLiteral("http://%1/").arg(host));
}

void PlatformTest::layoutFontsResolveToCloseFaces_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("substitute");
    QTest::addColumn<QString>("text");

    const auto row = [](const char* name, const char* family, const char* substitute,
                        const QString& text) {
        QTest::newRow(name) << QString::fromLatin1(family) << QString::fromLatin1(substitute)
                            << text;
    };
    const bool wineTahoma = QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    row("clock digits: Times New Roman by Liberation Serif", "Times New Roman", "Liberation Serif",
        QStringLiteral("0123456789:-"));
    row("buttons: Tahoma from Wine's file", "Tahoma", wineTahoma ? "Tahoma" : "DejaVu Sans",
        QStringLiteral("START PAUSE RESUME RESET"));
    row("banner: DFKai-SB by the program's cut of AR PL UKai TW", "DFKai-SB",
        "Talvenor Banner Kai", QStringLiteral("支持GPU通用公共授權 Talvenor"));
    row("web address: Ebrima by DejaVu Sans", "Ebrima", "DejaVu Sans",
        QStringLiteral(EXPECTED_WEB_HOST));
}

void PlatformTest::layoutFontsResolveToCloseFaces()
{
    QFETCH(QString, family);
    QFETCH(QString, substitute);
    QFETCH(QString, text);

    const QString expected = m_installed.at(family) ? family : substitute;
    QFont font(family);
    font.setPixelSize(32);
    QCOMPARE(QFontInfo(font).family(), expected);

    // The face Qt picked draws every character itself, without falling back
    // to another font glyph by glyph.
    const QRawFont raw = QRawFont::fromFont(font);
    QVERIFY(raw.isValid());
    for (const QChar c : text)
        QVERIFY2(raw.supportsCharacter(c), qPrintable(QStringLiteral("missing '%1'").arg(c)));
}

namespace {

QImage drawText(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 8,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::cyan);
    painter.drawText(4, 4 + metrics.ascent(), text);
    return image;
}

QFont fontAt(const QString& family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

// The program carries only the banner's glyphs of AR PL UKai TW; with the
// glyphs' stored boxes and the hinter's reference characters kept, they
// must come out of the rasteriser pixel for pixel as from the full font, at
// every size the window and its full-screen view use.
void PlatformTest::bannerFaceDrawsLikeTheFullKaiFont()
{
    if (m_installed.at(QStringLiteral("DFKai-SB")))
        QSKIP("DFKai-SB is installed: the program's cut is not used");
    if (!QFontDatabase::hasFamily(QStringLiteral("AR PL UKai TW")))
        QSKIP("AR PL UKai TW is not installed (fonts-arphic-ukai)");
    for (const QString& text : {QStringLiteral("支持GPU通用公共授權"), QStringLiteral("Talvenor")}) {
        for (int size = 8; size <= 130; ++size) {
            const QImage carried = drawText(fontAt(QStringLiteral("DFKai-SB"), size), text);
            const QImage full = drawText(fontAt(QStringLiteral("AR PL UKai TW"), size), text);
            QVERIFY2(carried == full, qPrintable(QStringLiteral("%1 at %2 px").arg(text).arg(size)));
        }
    }
}

// A text outside the cut, such as the caption's, is still drawn in the full
// Kai font rather than as empty boxes.
void PlatformTest::bannerFaceFallsBackForOtherTexts()
{
    if (m_installed.at(QStringLiteral("DFKai-SB")))
        QSKIP("DFKai-SB is installed: the program's cut is not used");
    if (!QFontDatabase::hasFamily(QStringLiteral("AR PL UKai TW")))
        QSKIP("AR PL UKai TW is not installed (fonts-arphic-ukai)");
    const QString caption = QStringLiteral("倒數計時器");
    QVERIFY(!QRawFont::fromFont(fontAt(QStringLiteral("Talvenor Banner Kai"), 32))
                 .supportsCharacter(caption.at(0)));
    QCOMPARE(drawText(fontAt(QStringLiteral("DFKai-SB"), 32), caption),
             drawText(fontAt(QStringLiteral("AR PL UKai TW"), 32), caption));
}

void PlatformTest::openWebPageHandsAddressToDesktopOpener()
{
    // Only the desktop platforms launch anything; offscreen has no opener.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the xcb platform (run under Xvfb)");

    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    qputenv("PATH", QFile::encodeName(bin.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");

    // No opener installed: the call comes back and nothing is launched.
    platform::openWebPage(nullptr, platform::makerPageUrl());

    const QString log = bin.filePath(QStringLiteral("opened"));
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(log).toUtf8());
    opener.close();
    opener.setPermissions(opener.permissions() | QFile::ExeOwner);

    QWidget window;
    window.show();
    platform::openWebPage(&window, platform::makerPageUrl());
    const QByteArray expected = platform::makerPageUrl().toEncoded() + '\n';
    QTRY_COMPARE(readAll(log), expected);
}

void PlatformTest::soundsFallBackToBellWithoutServer()
{
    // The test's environment points the sound library at a server that does
    // not exist, so every sound must come back as the bell.
    if (!qEnvironmentVariable("PULSE_SERVER").contains(QLatin1String("nonexistent")))
        QSKIP("needs PULSE_SERVER pointing at no server");

    const platform::SystemSoundCounts before = platform::systemSoundCounts();
    platform::prepareSystemSound();
    for (int i = 0; i < 5; ++i) platform::playSystemSound();
    QTRY_COMPARE(platform::systemSoundCounts().fallback, before.fallback + 5);
    QCOMPARE(platform::systemSoundCounts().desktop, before.desktop);
}

void PlatformTest::hungServerNeverHoldsSoundsBack()
{
    // A server that accepts the connection and never answers.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QLocalServer silent;
    QVERIFY(silent.listen(dir.filePath(QStringLiteral("native"))));
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(silent.fullServerName()));

    const platform::SystemSoundCounts before = platform::systemSoundCounts();
    // The first sounds queue on the sound thread until it counts as hung; then
    // the bell rings for them and for every later sound, on the spot.
    int asked = 0;
    const auto ask = [&] {
        platform::playSystemSound();
        ++asked;
        return platform::systemSoundCounts().fallback > before.fallback;
    };
    QTRY_VERIFY_WITH_TIMEOUT(ask(), 10000);
    QVERIFY2(asked > 1, "the first sound must have been handed to the sound thread");
    QCOMPARE(platform::systemSoundCounts().fallback, before.fallback + asked);
    for (int i = 0; i < 3; ++i) {
        const int rung = platform::systemSoundCounts().fallback;
        platform::playSystemSound();
        QCOMPARE(platform::systemSoundCounts().fallback, rung + 1);
    }
    QCOMPARE(platform::systemSoundCounts().desktop, before.desktop);
}

QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
