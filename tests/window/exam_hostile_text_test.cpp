// What a pupil with a room's password, or whoever made the broker's
// certificate, can write reaches the office's screen only as plain text:
// each hostile name of the table goes into every place that shows text from
// the network (the Rooms window's cells, tooltip and link line, the window's
// link line and title, the hall view, the details dialog), and each place
// must show it as characters, without markup, control characters or marks
// that turn text around, and no longer than a line.

#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "exam_details_dialog.h"
#include "exam_link.h"
#include "hall_view.h"
#include "link_notice_widget.h"
#include "rooms_window.h"
#include "tests/fakes/fake_exam_link.h"
#include "tform9.h"

using namespace exam_link;

namespace {

using FakeLink = fakes::FakeExamLink;

// What a place shows, as a person reads it: rich text rendered, plain text as it is.
QString rendered(const QString& text, Qt::TextFormat format, bool* markupObeyed)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat f = fragment.fragment().charFormat();
            if (f.isImageFormat() || f.isAnchor())
                *markupObeyed = true;
        }
    return document.toPlainText();
}

// Why `text`, shown in `format` at `place`, is not plain; empty when it is.
QString problem(const QString& place, const QString& text, Qt::TextFormat format,
                const QString& hostile, int longestLine = 400)
{
    bool obeyed = false;
    const QString shown = rendered(text, format, &obeyed);
    if (obeyed)
        return place + QStringLiteral(": markup obeyed");
    if (hostile.contains(u'<') && text.contains(hostile.left(20)) && !shown.contains(u'<'))
        return place + QStringLiteral(": the markup was taken, not shown");
    for (const QString& line : shown.split(u'\n')) {
        if (line.size() > longestLine)
            return place + QStringLiteral(": a line of %1 characters").arg(line.size());
        for (const QChar c : line) {
            const char16_t u = c.unicode();
            if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x200f || u == 0x200e ||
                (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069) || u == 0x061c)
                return place + QStringLiteral(": character U+%1 shown").arg(int(u), 4, 16, QLatin1Char('0'));
        }
    }
    return {};
}

}  // namespace

class HostileTextTest : public QObject {
    Q_OBJECT
private slots:
    void everyPlaceShowsPlainText_data();
    void everyPlaceShowsPlainText();
};

void HostileTextTest::everyPlaceShowsPlainText_data()
{
    QTest::addColumn<QString>("hostile");
    QTest::newRow("an image of a local file") << "<img src=file:///dev/zero>";
    QTest::newRow("a link to a share") << "<a href=\"file://host/share\">room14</a>";
    QTest::newRow("a table") << "<table><tr><td>room14 online</td></tr></table>";
    QTest::newRow("control characters") << QStringLiteral("room\u0001\u001b[2J\r\nroom14\u0085\u007f");
    QTest::newRow("right-to-left marks") << QStringLiteral("room\u202e41moor\u202c \u2067x\u2069\u200f");
    QTest::newRow("4 kB of name") << QString(4096, u'W');
    QTest::newRow("4 kB of markup") << QStringLiteral("<b>").repeated(1365);
}

void HostileTextTest::everyPlaceShowsPlainText()
{
    QFETCH(QString, hostile);
    QStringList problems;
    const auto check = [&](const QString& place, const QString& text, Qt::TextFormat format, int longest = 400) {
        const QString why = problem(place, text, format, hostile, longest);
        if (!why.isEmpty())
            problems << why;
    };

    // The office's Rooms window: the room's screen names, what it shows, its
    // version, and the office's own link line quoting a certificate's name.
    FakeLink office(Role::Lead);
    RoomsWindow rooms(office);
    for (int screen = 0; screen < 2; ++screen) {
        RoomStatus status;
        status.room = QStringLiteral("room12");
        status.screen = hostile + QString::number(screen);
        status.online = true;
        status.shows = hostile;
        status.version = hostile;
        emit office.roomStatusArrived(status, 1'800'000'000'000);
    }
    auto* table = rooms.findChild<QTableWidget*>(QStringLiteral("rooms"));
    QVERIFY(table);
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* cell = table->item(0, column);
        check(QStringLiteral("cell %1").arg(column), cell->text(), Qt::PlainText);
        check(QStringLiteral("tooltip %1").arg(column), cell->toolTip(), Qt::AutoText, 100);
    }
    emit office.linkChanged(false, QStringLiteral("the broker's certificate names ") + hostile);
    auto* line = rooms.findChild<QLabel*>(QStringLiteral("link"));
    QVERIFY(line);
    check(QStringLiteral("the Rooms window's link line"), line->text(), line->textFormat());

    // The office's window: its link line and title, with a refusal that
    // quotes the certificate.
    WindowServices services{[] { return 1.8e9; }, [] {}, [](QWidget*, const QUrl&) {},
                            [](std::uintptr_t, std::u16string_view) {}};
    TForm9 form(services);
    form.attachExamLink(&office);
    emit office.linkChanged(false, QStringLiteral("certificate of ") + hostile, true);
    auto* notice = form.findChild<LinkNotice*>(QStringLiteral("linkNotice"));
    QVERIFY(notice);
    check(QStringLiteral("the window's link line"), notice->notice().text, Qt::PlainText);
    check(QStringLiteral("the window's title"), form.windowTitle(), Qt::PlainText, 600);

    // A room's hall view and details dialog with the office's details.
    FakeLink roomLink(Role::Follow);
    TForm9 room(services);
    room.attachExamLink(&roomLink);
    ExamState state;
    state.details.title = hostile.left(maxDetailTextLength).toStdString();
    state.details.centre = hostile.left(maxDetailTextLength).toStdString();
    emit roomLink.stateArrived(state);
    room.showHallView();
    QVERIFY(room.hallView());
    ExamDetailsDialog dialog(state.details, &room);
    for (const QWidget* place : {static_cast<QWidget*>(room.hallView()), static_cast<QWidget*>(&dialog)})
        for (const QLabel* label : place->findChildren<QLabel*>())
            check(label->objectName(), label->text(), label->textFormat());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

QTEST_MAIN(HostileTextTest)
#include "exam_hostile_text_test.moc"
