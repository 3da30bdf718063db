// The screen key that tells a room's windows apart: one topic level made of
// the computer's host name, a mark of its unique id and the --screen asked
// for; the same for the same window, different for another computer or
// another screen.

#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTest>

#include "screen_key.h"

using namespace exam_link;

class ScreenKeyTest : public QObject {
    Q_OBJECT
private slots:
    void keyIsMadeOfHostMarkAndScreen_data();
    void keyIsMadeOfHostMarkAndScreen();
    void windowsApartGetKeysApart();
    void clientIdIsNewAtEveryStart();
};

void ScreenKeyTest::keyIsMadeOfHostMarkAndScreen_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("machineId");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("pattern");
    const QByteArray id = "4c4c4544003510488036b3c04f4e4d32";
    QTest::newRow("host name and mark") << "hall-pc1" << id << "" << R"(^hall-pc1\.[0-9a-f]{4}$)";
    QTest::newRow("a domain's name: its first label")
        << "hall-pc1.school.lan" << id << "" << R"(^hall-pc1\.[0-9a-f]{4}$)";
    QTest::newRow("--screen by number") << "hall-pc1" << id << "1" << R"(^hall-pc1\.[0-9a-f]{4}\.1$)";
    QTest::newRow("--screen by name, its space made safe")
        << "hall-pc1" << id << "DP 1" << R"(^hall-pc1\.[0-9a-f]{4}\.DP_1$)";
    QTest::newRow("letters outside a topic's safe set")
        << "Raum 12+Ost#1/PC" << id << "" << R"(^Raum_12_Ost_1_PC\.[0-9a-f]{4}$)";
    QTest::newRow("a Chinese host name") << QString::fromUtf8("考場一") << id << ""
                                         << R"(^___\.[0-9a-f]{4}$)";
    QTest::newRow("a long host name, cut")
        << "examination-hall-projector-left-side" << id << "" << R"(^examination-hall-project\.[0-9a-f]{4}$)";
    QTest::newRow("a long screen name, cut")
        << "pc" << id << "Virtual-Display-Port-12" << R"(^pc\.[0-9a-f]{4}\.Virtual-Display-$)";
    QTest::newRow("no unique id") << "hall-pc1" << QByteArray() << "" << R"(^hall-pc1$)";
    QTest::newRow("neither name nor id") << "" << QByteArray() << "" << R"(^main$)";
    QTest::newRow("neither name nor id, a screen") << "" << QByteArray() << "2" << R"(^main\.2$)";
}

void ScreenKeyTest::keyIsMadeOfHostMarkAndScreen()
{
    QFETCH(QString, host);
    QFETCH(QByteArray, machineId);
    QFETCH(QString, screen);
    QFETCH(QString, pattern);
    const QString key = screenKey(host, machineId, screen);
    QVERIFY2(QRegularExpression(pattern).match(key).hasMatch(), qPrintable(key));
    // One topic level, short, and the same on every start.
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9._-]{1,48}$")).match(key).hasMatch(), qPrintable(key));
    QCOMPARE(screenKey(host, machineId, screen), key);
}

void ScreenKeyTest::windowsApartGetKeysApart()
{
    // Two computers cloned from one image keep one host name, not one id.
    const QString cloneA = screenKey("hall-pc", "11111111111111111111111111111111", "");
    const QString cloneB = screenKey("hall-pc", "22222222222222222222222222222222", "");
    QVERIFY(cloneA != cloneB);
    // Two projectors on one computer.
    QVERIFY(screenKey("hall-pc", "1111", "0") != screenKey("hall-pc", "1111", "1"));
    QVERIFY(screenKey("hall-pc", "1111", "") != screenKey("hall-pc", "1111", "0"));
}

// A pupil knows the exam, the account, the PC's name and id and the screen:
// none of it gives the id, and no two starts share one.
void ScreenKeyTest::clientIdIsNewAtEveryStart()
{
    const QByteArray first = newClientId("hall-b", "room12");
    const QByteArray second = newClientId("hall-b", "room12");
    QVERIFY(first != second);
    for (const QByteArray& id : {first, second}) {
        const QRegularExpressionMatch parts =
            QRegularExpression(QStringLiteral("^talvenor/hall-b/room12/([0-9a-f]{32})$")).match(QString::fromUtf8(id));
        QVERIFY2(parts.hasMatch(), id.constData());
        const QString key = screenKey(QSysInfo::machineHostName(), QSysInfo::machineUniqueId(), "");
        QVERIFY2(!QString::fromUtf8(id).contains(key), id.constData());
    }
    // A thousand starts: all apart, the random part never the same.
    QSet<QByteArray> seen;
    for (int start = 0; start < 1000; ++start)
        seen.insert(newClientId("hall-b", "room12"));
    QCOMPARE(seen.size(), 1000);
}

QTEST_APPLESS_MAIN(ScreenKeyTest)
#include "screen_key_test.moc"
