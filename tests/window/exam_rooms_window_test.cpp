// The office's Rooms window with rooms of several windows (two projectors on
// one room account): a room is online while any of its screens is, says how
// many are when more than one, is offline when none is, and its "since"
// moves only when the room as a whole changes. Above the list, why the
// office's own connection is down.

#include <QDateTime>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>

#include "exam_link.h"
#include "rooms_window.h"

using namespace exam_link;

namespace {

class FakeLink final : public ExamLink {
public:
    Role role() const override { return Role::Lead; }
    QString exam() const override { return QStringLiteral("hall-b"); }
    QString room() const override { return QStringLiteral("office"); }
    void publishState(ExamState) override {}
    void reportShown(const QString&) override {}
    double offsetMs() const override { return 0; }
    bool isUp() const override { return true; }
};

constexpr qint64 firstHeardMs = 1'800'000'000'000;

QString timeOfDay(qint64 utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

class RoomsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void roomIsOnlineWhileAnyScreenIs_data();
    void roomIsOnlineWhileAnyScreenIs();
    void roomsOfOneScreenEachStayApart();
    void officeLinkSaysWhyItIsDown();
    void oneAccountsMadeUpScreensKeepTheListSmall_data();
    void oneAccountsMadeUpScreensKeepTheListSmall();
};

void RoomsWindowTest::roomIsOnlineWhileAnyScreenIs_data()
{
    // Statuses heard one second apart, "left+" for the screen "left" online,
    // "left-" for its last will; the Online cell after the last, where @N is
    // the time of the Nth status heard.
    QTest::addColumn<QString>("heard");
    QTest::addColumn<QString>("online");
    QTest::newRow("one screen") << "left+" << "online since @0";
    QTest::newRow("two screens") << "left+ right+" << "online since @0, 2 screens";
    QTest::newRow("three screens, one heard twice")
        << "left+ right+ left+ back+" << "online since @0, 3 screens";
    QTest::newRow("one of two goes: still online, since the first")
        << "left+ right+ right-" << "online since @0";
    QTest::newRow("both go: offline since the last") << "left+ right+ right- left-" << "offline since @3";
    QTest::newRow("one comes back: online since then")
        << "left+ right+ right- left- right+" << "online since @4";
    QTest::newRow("a screen's will, heard first") << "left-" << "offline since @0";
    QTest::newRow("a will, then another screen comes") << "left- right+" << "online since @1";
}

void RoomsWindowTest::roomIsOnlineWhileAnyScreenIs()
{
    QFETCH(QString, heard);
    QFETCH(QString, online);
    FakeLink link;
    RoomsWindow rooms(link);
    auto* table = rooms.findChild<QTableWidget*>(QStringLiteral("rooms"));
    QVERIFY(table);
    const QStringList statuses = heard.split(QLatin1Char(' '));
    for (int i = 0; i < statuses.size(); ++i) {
        RoomStatus status;
        status.room = QStringLiteral("room12");
        status.screen = statuses[i].chopped(1);
        status.online = statuses[i].endsWith(QLatin1Char('+'));
        status.shows = QStringLiteral("00:29:50 running");
        status.version = QStringLiteral("1.0.0");
        status.sentAtMs = firstHeardMs + i * 1000;
        emit link.roomStatusArrived(status, firstHeardMs + i * 1000);
    }
    for (int i = int(statuses.size()) - 1; i >= 0; --i)
        online.replace(QStringLiteral("@%1").arg(i), timeOfDay(firstHeardMs + i * 1000));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, RoomsWindow::Online)->text(), online);
}

void RoomsWindowTest::roomsOfOneScreenEachStayApart()
{
    FakeLink link;
    RoomsWindow rooms(link);
    auto* table = rooms.findChild<QTableWidget*>(QStringLiteral("rooms"));
    // Two rooms whose windows have the same screen key (one image on every
    // PC, no --screen): each is a room of one screen.
    for (const char* room : {"room12", "room14"}) {
        RoomStatus status;
        status.room = QString::fromLatin1(room);
        status.screen = QStringLiteral("pc.3fa9");
        status.online = true;
        emit link.roomStatusArrived(status, firstHeardMs);
    }
    QCOMPARE(table->rowCount(), 2);
    for (int row = 0; row < 2; ++row)
        QCOMPARE(table->item(row, RoomsWindow::Online)->text(),
                 QStringLiteral("online since ") + timeOfDay(firstHeardMs));
}

void RoomsWindowTest::officeLinkSaysWhyItIsDown()
{
    FakeLink link;
    RoomsWindow rooms(link);
    auto* line = rooms.findChild<QLabel*>(QStringLiteral("link"));
    QVERIFY(line);
    const QString why = QStringLiteral("localhost port 8883 refused the connection");
    emit link.linkChanged(false, why);
    QVERIFY2(line->text().endsWith(why), qPrintable(line->text()));
    emit link.linkChanged(true, QString());
    QVERIFY2(!line->text().contains(why), qPrintable(line->text()));
}

// A pupil with a room's password sends statuses under ever new screen
// names: the room keeps the newest few, its tooltip lists no more, and a
// screen gone for a minute is forgotten.
void RoomsWindowTest::oneAccountsMadeUpScreensKeepTheListSmall_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("apartMs");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("shown");
    QTest::newRow("10,000 screens online, 1 ms apart") << true << 1 << RoomsWindow::maxScreens
                                                       << "online since @, 8 screens";
    QTest::newRow("10,000 screens gone, 1 ms apart") << false << 1 << RoomsWindow::maxScreens << "offline since @";
    QTest::newRow("10,000 screens gone, a minute apart") << false << 60'001 << 1 << "offline since @";
}

void RoomsWindowTest::oneAccountsMadeUpScreensKeepTheListSmall()
{
    QFETCH(bool, online);
    QFETCH(int, apartMs);
    QFETCH(int, kept);
    QFETCH(QString, shown);
    FakeLink link;
    RoomsWindow rooms(link);
    auto* table = rooms.findChild<QTableWidget*>(QStringLiteral("rooms"));
    RoomStatus status;
    status.room = QStringLiteral("room12");
    status.online = online;
    status.sentAtMs = firstHeardMs;
    for (int i = 0; i < 10'000; ++i) {
        status.screen = QString::number(i) + QString(200, u'x');
        emit link.roomStatusArrived(status, firstHeardMs + qint64(i) * apartMs);
    }
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(rooms.screensKept(QStringLiteral("room12")), kept);
    QCOMPARE(table->item(0, RoomsWindow::Online)->text(), shown.replace(u'@', timeOfDay(firstHeardMs)));
    // The tooltip names the screens online that are kept, the newest among them.
    QTextDocument tooltip;
    tooltip.setHtml(table->item(0, RoomsWindow::Online)->toolTip());
    const QString names = tooltip.toPlainText();
    QCOMPARE(names.isEmpty() ? 0 : int(names.split(u'\n').size()), online ? kept : 0);
    QCOMPARE(names.contains(QStringLiteral("9999")), online);
}

QTEST_MAIN(RoomsWindowTest)
#include "exam_rooms_window_test.moc"
