// Loads the pictures through Qt from a program that only links the
// `resources` library: proves the resource data survives static linking and
// that each picture decodes as the window will use it.
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTest>

#include "app_resources.h"

using namespace app_resources;

class ResourceLoadingTest : public QObject {
    Q_OBJECT

private slots:
    // First, before any other reading here loads the plugins: the program
    // reads its pictures with Qt's own readers, and no image plugin (nor
    // libjpeg with one) is loaded into it for nothing.
    void picturesAreReadWithoutImagePlugins()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            QSKIP("no /proc/self/maps on this system");
        QCOMPARE(logoImage().size(), QSize(580, 689));
        const QIcon icon = applicationIcon();
        QCOMPARE(icon.pixmap(QSize(256, 256)).size(), QSize(256, 256));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("/imageformats/"), "an image plugin was loaded");
        // The check itself sees a plugin once one is loaded.
        QCOMPARE(QImageReader(QStringLiteral(":/resources/icon-16.png")).format(),
                 QByteArray("png"));
        maps.seek(0);
        if (!QImageReader::supportedImageFormats().contains("jpeg"))
            return;  // no plugins installed: nothing more to show
        QVERIFY(maps.readAll().contains("/imageformats/"));
    }

    void logoIsTheOpaqueBitmapOnWhite()
    {
        QImageReader reader(QString::fromLatin1(logoPath));
        QCOMPARE(reader.format(), QByteArray("bmp"));
        const QImage logo = reader.read();
        QVERIFY2(!logo.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(logo.size(), QSize(580, 689));
        QVERIFY(!logo.hasAlphaChannel());
        // The colour keyed out when the window draws it.
        QCOMPARE(logo.pixel(0, logo.height() - 1), qRgb(255, 255, 255));
    }

    void iconPngs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        for (int size : {16, 24, 32, 48, 256}) {
            QTest::addRow("%d px", size)
                << QStringLiteral(":/resources/icon-%1.png").arg(size) << size;
        }
    }

    void iconPngs()
    {
        QFETCH(QString, path);
        QFETCH(int, size);
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    void icon256PathNamesTheLargestImage()
    {
        QCOMPARE(QImage(QString::fromLatin1(icon256Path)).size(), QSize(256, 256));
    }

    void iconFileHoldsAllFiveImages()
    {
        QImageReader reader(QString::fromLatin1(iconFilePath));
        QCOMPARE(reader.imageCount(), 5);
        QSet<int> sizes;
        do {
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            QVERIFY(image.hasAlphaChannel());
            sizes.insert(image.width());
        } while (reader.jumpToNextImage());
        QCOMPARE(sizes, (QSet<int>{16, 24, 32, 48, 256}));
    }

    void applicationIconOffersEachDrawnSize()
    {
        const QIcon icon = applicationIcon();
        const QList<QSize> sizes = icon.availableSizes();
        for (int size : {16, 24, 32, 48, 256}) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        }
        // A small size is the image drawn for it, not a reduction of 256.
        const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
        const QImage drawn16 =
            QImage(QStringLiteral(":/resources/icon-16.png")).convertToFormat(premultiplied);
        QCOMPARE(icon.pixmap(QSize(16, 16)).toImage().convertToFormat(premultiplied), drawn16);
    }
};

QTEST_MAIN(ResourceLoadingTest)
#include "resource_loading_test.moc"
