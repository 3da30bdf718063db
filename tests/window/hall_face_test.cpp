// The hall view's texts beside the clock from the cases the room page's tests
// read too (room_faces.json): the same run gives the same date, time of day,
// start, pause and finishes on a desktop room and in a browser.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "hall_face.h"

namespace {

// Replays the recorded run of each case in a JSON file and checks the words the hall view makes of
// it. Each case becomes a data row; its sightings feed an ExamTimeline in order, and the numbers
// taken from that timeline go to hallFaceOf, whose strings are compared. The expected clock times
// are plain text, so the outcome hangs on the process's time zone and the file's locale.
countdown::RunState runState(const QString& phase)
{
    if (phase == QLatin1String("running"))
        return countdown::RunState::Running;
    if (phase == QLatin1String("paused"))
        return countdown::RunState::Paused;
    if (phase == QLatin1String("ended"))
        return countdown::RunState::Ended;
    return countdown::RunState::Idle;
}

// Missing keys read as empty text, zero or an empty array, so a case without papers or extra
// percents still gives usable details.
countdown::ExamDetails detailsOf(const QJsonObject& o)
{
    countdown::ExamDetails details;
    details.title = o[QStringLiteral("title")].toString().toStdString();
    details.centre = o[QStringLiteral("centre")].toString().toStdString();
    for (const QJsonValue paper : o[QStringLiteral("papers")].toArray())
        details.papers.push_back({paper[QStringLiteral("title")].toString().toStdString(),
                                  paper[QStringLiteral("minutes")].toInt()});
    for (const QJsonValue percent : o[QStringLiteral("extra")].toArray())
        details.extraPercents.push_back(percent.toInt());
    return details;
}

// An unreadable or malformed file gives an empty object, which the count of cases in the data
// function turns into a failure.
QJsonObject faces()
{
    QFile file(QStringLiteral(ROOM_FACES_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

class HallFaceTest : public QObject {
    Q_OBJECT
private slots:
    void sameAsTheRoomPage_data();
    void sameAsTheRoomPage();
};

void HallFaceTest::sameAsTheRoomPage_data()
{
    QTest::addColumn<QJsonObject>("shared");
    const QJsonArray cases = faces()[QStringLiteral("cases")].toArray();
    // Without a minimum, an empty list would compare nothing; the message is the file's path.
    QVERIFY2(cases.size() >= 5, ROOM_FACES_FILE);
    for (const QJsonValue c : cases)
        QTest::newRow(qPrintable(c[QStringLiteral("name")].toString())) << c.toObject();
}

void HallFaceTest::sameAsTheRoomPage()
{
    QFETCH(QJsonObject, shared);
    // An unset TZ reads as empty and fails here, before times of another zone are compared.
    QCOMPARE(qgetenv("TZ"), QByteArray("UTC"));
    // A browser's tag such as en-GB becomes en_GB, the form QLocale's own names have.
    const QLocale locale(faces()[QStringLiteral("locale")].toString().replace(QLatin1Char('-'), QLatin1Char('_')));
    const countdown::ExamDetails details = detailsOf(shared[QStringLiteral("details")].toObject());
    const int minutes = shared[QStringLiteral("minutes")].toInt();
    countdown::ExamTimeline timeline;
    countdown::RunState state = countdown::RunState::Idle;
    double now = 0;
    for (const QJsonValue seen : shared[QStringLiteral("seen")].toArray()) {
        state = runState(seen[0].toString());
        // The file counts in milliseconds, the timeline in seconds: 1500 becomes 1.5. After the
        // loop, state and now hold the last sighting, the moment the face is made for.
        now = seen[2].toDouble() / 1000.0;
        timeline.observe(state, seen[1].toDouble() / 1000.0, minutes * 60, now);
    }
    const HallFace face = hallFaceOf(
        countdown::hallNumbersAt(details, minutes, state, timeline, now, -1), details, now, locale);
    const QJsonObject expect = shared[QStringLiteral("expect")].toObject();
    QCOMPARE(face.date, expect[QStringLiteral("date")].toString());
    QCOMPARE(face.timeOfDay, expect[QStringLiteral("timeOfDay")].toString());
    // Just the beginning is compared, since with one paper the finishes stand in the same string.
    QVERIFY2(face.times.startsWith(QStringLiteral("Started ") + expect[QStringLiteral("started")].toString()),
             qPrintable(face.times));
    const QString paused = expect[QStringLiteral("paused")].toString();
    // A missing key also reads as empty, and then the status must not speak of a pause.
    if (paused.isEmpty())
        QVERIFY2(!face.status.startsWith(QStringLiteral("Paused")), qPrintable(face.status));
    else
        QCOMPARE(face.status, QStringLiteral("Paused at ") + paused);
    // One paper's finishes follow the start; several papers have a row each.
    const QJsonArray finishes = expect[QStringLiteral("finishes")].toArray();
    // An exam without papers still has one finish to show.
    QCOMPARE(qsizetype(finishes.size()), qsizetype(std::max<std::size_t>(1, details.papers.size())));
    for (qsizetype i = 0; i < finishes.size(); ++i) {
        const QString written = details.papers.size() > 1 ? face.rows.at(i).text : face.times;
        const QJsonArray times = finishes[i].toArray();
        // The first time is the plain finish, and time j belongs to extra percent j - 1: with 25
        // and 50, "finish 11:00, +25 % 11:15, +50 % 11:30".
        QStringList wanted{QStringLiteral("finish ") + times[0].toString()};
        for (qsizetype j = 1; j < times.size(); ++j)
            wanted << QStringLiteral("+%1 % ").arg(details.extraPercents.at(j - 1)) + times[j].toString();
        QVERIFY2(written.contains(wanted.join(QStringLiteral(", "))),
                 qPrintable(written + QStringLiteral(" lacks ") + wanted.join(QStringLiteral(", "))));
    }
}

QTEST_GUILESS_MAIN(HallFaceTest)
#include "hall_face_test.moc"
