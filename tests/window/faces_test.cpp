// Every text the window draws is in the face it asks for. The window takes no
// glyph from other fonts, so a character its face lacks would be drawn as a
// box: the banner's own cut of its Kai face must hold both banner texts, and
// the faces that stand in for the Windows ones the digits, the buttons' words
// and the web address. Run in a process of its own, with the faces set up as
// the program sets them up before its window is built, so no face loaded
// another way is taken from Qt's cache.

#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

#include "tests/fakes/fake_window_services.h"
#include "tests/fakes/window_probe.h"
#include "platform/fonts.h"
#include "platform/web_page.h"
#include "tform9.h"

class FacesTest : public QObject {
    Q_OBJECT

private slots:
    void everyTextIsInItsOwnFace_data();
    void everyTextIsInItsOwnFace();

private:
    fakes::FakeWindowServices m_fake;
    std::unique_ptr<TForm9> m_form;
};

void FacesTest::everyTextIsInItsOwnFace_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("texts");
    // Where the machine has the Windows face itself, that one is drawn.
    QTest::addColumn<QString>("face");
    const QString digits = QStringLiteral("0123456789");
    QTest::newRow("hours") << "hour0" << QStringList{digits} << "Liberation Serif";
    QTest::newRow("seconds") << "second1" << QStringList{digits} << "Liberation Serif";
    QTest::newRow("colon") << "txtDOT" << QStringList{":"} << "Liberation Serif";
    QTest::newRow("START") << "btnStart" << QStringList{"START"} << "Tahoma";
    QTest::newRow("PAUSE") << "btnPause" << QStringList{"PAUSE", "RESUME"} << "Tahoma";
    QTest::newRow("RESET") << "btnReset" << QStringList{"RESET"} << "Tahoma";
    QTest::newRow("banner") << "txtGPU" << QStringList{"支持GPU通用公共授權", "Talvenor"}
                            << "Talvenor Banner Kai";
    QTest::newRow("web address") << "txtWebAddr" << QStringList{platform::makerHost()} << "DejaVu Sans";
}

void FacesTest::everyTextIsInItsOwnFace()
{
    QFETCH(QString, control);
    QFETCH(QStringList, texts);
    QFETCH(QString, face);
    if (!m_form) {
        platform::registerFontSubstitutes();
        m_form = std::make_unique<TForm9>(m_fake.services());
    }
    const QFont font = namedControl<QWidget>(*m_form, control.toLatin1().constData())->font();
    QVERIFY(font.styleStrategy() & QFont::NoFontMerging);
    const QString drawn = QFontInfo(font).family();
    QVERIFY2(drawn == font.family() || drawn == face,
             qPrintable(QStringLiteral("%1 is drawn in %2, not %3").arg(control, drawn, face)));
    const QFontMetrics metrics(font);
    for (const QString& text : texts)
        for (const char32_t c : text.toUcs4())
            QVERIFY2(metrics.inFontUcs4(c), qPrintable(QStringLiteral("%1: '%2' of \"%3\" is not in %4")
                                                           .arg(control, QString::fromUcs4(&c, 1), text, drawn)));
}

QTEST_MAIN(FacesTest)
#include "faces_test.moc"
