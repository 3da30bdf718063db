// A label over a flat backdrop paints from a kept picture of its text, of
// which only the part that is not backdrop is kept. Whatever is kept, the
// label's pixels must be those of its text drawn straight onto the backdrop,
// the first time and every time after, at whole and fractional scales (the
// test runs at 100 %, 150 % and 200 %).
#include <QPainter>
#include <QTest>

#include "text_label.h"

namespace {

QFont pixelFont(const char* family, int pixels)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    return font;
}

// The label's text as drawn straight onto the backdrop, at the label's scale.
QImage drawnStraight(const TextLabel& label, const QColor& backdrop, qreal ratio)
{
    QImage image(label.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(backdrop);
    QPainter painter(&image);
    painter.setFont(label.font());
    painter.setPen(label.fontColour());
    painter.drawText(QRect(QPoint(0, 0), label.size()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label.text());
    return image;
}

}  // namespace

class TextLabelTest : public QObject {
    Q_OBJECT

private slots:
    void keptPictureMatchesTheTextDrawnStraight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("backdrop");
        const QColor red(255, 0, 0), yellow(255, 255, 0);
        QTest::newRow("hours' digit") << "8" << pixelFont("Times New Roman", 160)
                                      << QRect(97, 65, 80, 179) << QColor(Qt::blue)
                                      << QColor(Qt::white);
        QTest::newRow("seconds' digit on red") << "1" << pixelFont("Times New Roman", 96)
                                               << QRect(572, 121, 48, 109) << yellow << red;
        QTest::newRow("ink touching every edge") << "W" << pixelFont("DejaVu Sans", 40)
                                                 << QRect(3, 7, 20, 20) << QColor(Qt::blue)
                                                 << QColor(Qt::white);
        QTest::newRow("a line of text") << "www.example.org" << pixelFont("DejaVu Sans", 13)
                                        << QRect(11, 40, 150, 18) << QColor(Qt::black)
                                        << QColor(Qt::white);
        QTest::newRow("no text") << "" << pixelFont("Times New Roman", 96)
                                 << QRect(5, 5, 48, 109) << QColor(Qt::blue)
                                 << QColor(Qt::white);
    }

    void keptPictureMatchesTheTextDrawnStraight()
    {
        QFETCH(QString, text);
        QFETCH(QFont, font);
        QFETCH(QRect, box);
        QFETCH(QColor, colour);
        QFETCH(QColor, backdrop);
        QWidget parent;
        parent.resize(200, 260);
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, backdrop);
        parent.setPalette(palette);
        auto* label = new TextLabel(text, font, colour, &parent);
        label->setGeometry(box);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // Painted from the kept picture, not drawn over whatever was there.
        QVERIFY(label->testAttribute(Qt::WA_OpaquePaintEvent));

        const qreal ratio = label->devicePixelRatioF();
        const QImage want = drawnStraight(*label, backdrop, ratio);
        for (int paint = 1; paint <= 2; ++paint) {  // the picture made, then the one kept
            const QImage got = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(got.size(), want.size());
            for (int y = 0; y < want.height(); ++y)
                for (int x = 0; x < want.width(); ++x)
                    if (got.pixel(x, y) != want.pixel(x, y))
                        QFAIL(qPrintable(QStringLiteral("paint %1, scale %2: pixel %3,%4 is %5, "
                                                        "drawn straight %6")
                                             .arg(paint)
                                             .arg(ratio)
                                             .arg(x)
                                             .arg(y)
                                             .arg(QColor(got.pixel(x, y)).name(),
                                                  QColor(want.pixel(x, y)).name())));
        }
    }
};

QTEST_MAIN(TextLabelTest)
#include "text_label_test.moc"
