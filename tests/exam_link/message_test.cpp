// The exam's messages: what the lead sends comes back the same, and every
// kind of bad message is refused with a reason, never half read.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include "clock_offset.h"
#include "state_message.h"
#include "topics.h"

using namespace exam_link;

namespace {

constexpr qint64 now = 1'800'000'000'000;  // UTC ms where real clocks are

// The valid message the refusal, mutation and bad-details tests start from. Its end lies 45 min
// and 128 ms after its sending (123 + 5), well inside the 90 minutes set, so a row that spoils one
// field is refused for that field and not for a time that was already at a limit.
ExamState running()
{
    ExamState state;
    state.phase = ExamPhase::Running;
    state.minutes = 90;
    state.endsAtMs = now + 45 * 60'000 + 123;
    state.sequence = now - 5;
    state.sentAtMs = now - 5;
    return state;
}

// The bytes of one of the link's shared cases (exam_link/link_rules.json).
QByteArray caseBytes(const QJsonObject& c)
{
    // A text case goes out exactly as written, so the file can hold text that is no JSON at all; a
    // bytes case can also hold what is not valid UTF-8.
    if (c.contains(QStringLiteral("text")))
        return c.value(QStringLiteral("text")).toString().toUtf8();
    if (c.contains(QStringLiteral("bytes"))) {
        QByteArray bytes;
        // Each number becomes one raw byte; 255 narrows to the byte 0xff.
        for (const QJsonValue b : c.value(QStringLiteral("bytes")).toArray())
            bytes.append(char(b.toInt()));
        return bytes;
    }
    QJsonObject message = c.value(QStringLiteral("message")).toObject();
    // An oversized message is given as a length: pad 5000 adds a field of 5000 letters x to the
    // message, so the file need not spell them out.
    if (c.contains(QStringLiteral("pad")))
        message.insert(QStringLiteral("pad"), QString(c.value(QStringLiteral("pad")).toInt(), QLatin1Char('x')));
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// Reads the number as a double, which holds integers of up to 53 bits exactly, enough for the ids
// and UTC times used here. A missing field reads as 0.
qint64 whole(const QJsonObject& o, const char* key)
{
    return qint64(o.value(QLatin1String(key)).toDouble());
}

// Builds the expected details without checking any limit. A field the case leaves out becomes an
// empty text or an empty list, so a case without details expects empty ones.
countdown::ExamDetails detailsRead(const QJsonObject& o)
{
    countdown::ExamDetails details;
    details.title = o.value(QStringLiteral("title")).toString().toStdString();
    details.centre = o.value(QStringLiteral("centre")).toString().toStdString();
    for (const QJsonValue paper : o.value(QStringLiteral("papers")).toArray())
        details.papers.push_back({paper[QStringLiteral("title")].toString().toStdString(),
                                  paper[QStringLiteral("minutes")].toInt()});
    for (const QJsonValue percent : o.value(QStringLiteral("extra")).toArray())
        details.extraPercents.push_back(percent.toInt());
    return details;
}

// Builds the state a shared case expects, apart from decodeState, so that the two can be compared
// field by field. Fields missing from the case become 0, false or empty, and the decoder has to
// leave the same values there.
ExamState stateRead(const QJsonObject& o)
{
    ExamState state;
    // Finds the phase by comparing each phase's phaseName with the case's text. A name that
    // matches none leaves the phase at its default.
    for (const ExamPhase phase : {ExamPhase::Set, ExamPhase::Running, ExamPhase::Paused, ExamPhase::Ended})
        if (phaseName(phase) == o.value(QStringLiteral("phase")).toString())
            state.phase = phase;
    state.minutes = int(whole(o, "minutes"));
    state.sequence = whole(o, "seq");
    state.sentAtMs = whole(o, "sentAt");
    state.endsAtMs = whole(o, "endsAt");
    state.msLeft = whole(o, "msLeft");
    state.lead = whole(o, "lead");
    state.takeover = o.value(QStringLiteral("takeover")).toBool();
    state.details = detailsRead(o.value(QStringLiteral("details")).toObject());
    return state;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and the slot of the same name then runs once per row and fetches its columns by name. The tests
// share no state: each builds its own message or estimator, most messages starting from running(),
// so they can run singly or in another order.
class MessageTest : public QObject {
    Q_OBJECT
private slots:
    void stateComesBackTheSame_data();
    void stateComesBackTheSame();
    void badStateIsRefused_data();
    void badStateIsRefused();
    void randomBytesAndMutationsNeverPassOutOfRange();
    void detailsComeBackTheSame();
    void badDetailsLeaveTheStateReadable_data();
    void badDetailsLeaveTheStateReadable();
    void statusComesBackTheSame();
    void badStatusIsRefused();
    void probeAndAnswer();
    void offsetFromSamples_data();
    void offsetFromSamples();
    void offsetKeptWhenNothingNew();
    void sharedCases_data();
    void sharedCases();
};

// Rows at the edges of what the decoder must accept: the fewest and the most minutes, the latest
// and a just passed end, the least and the most time left.
void MessageTest::stateComesBackTheSame_data()
{
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<qint64>("endsAt");
    QTest::addColumn<qint64>("msLeft");
    // The qint64 casts matter: Qt Test checks each value's type against its column at run time,
    // and a plain 0 is an int.
    QTest::newRow("set 1 minute") << int(ExamPhase::Set) << 1 << qint64(0) << qint64(0);
    // The end is exactly 180 × 60,000 = 10,800,000 ms after the sending, the full length set.
    QTest::newRow("running 180 minutes, ends in 180") << int(ExamPhase::Running) << 180
                                                      << now + 180 * 60'000 << qint64(0);
    // An end 1000 ms before the sending must still be accepted, so the slack allowed below zero
    // has to be at least a second.
    QTest::newRow("running, ended a second ago") << int(ExamPhase::Running) << 30 << now - 1000
                                                 << qint64(0);
    QTest::newRow("paused with 1 ms left") << int(ExamPhase::Paused) << 5 << qint64(0) << qint64(1);
    // 5 × 60,000 = 300,000 ms: all the time set may be left, as for a pause right after the start.
    // One ms more is refused, as the bad states show.
    QTest::newRow("paused with all left") << int(ExamPhase::Paused) << 5 << qint64(0)
                                          << qint64(300'000);
    QTest::newRow("ended") << int(ExamPhase::Ended) << 60 << qint64(0) << qint64(0);
}

void MessageTest::stateComesBackTheSame()
{
    QFETCH(int, phase);
    QFETCH(int, minutes);
    QFETCH(qint64, endsAt);
    QFETCH(qint64, msLeft);
    ExamState state;
    state.phase = ExamPhase(phase);
    state.minutes = minutes;
    state.endsAtMs = endsAt;
    state.msLeft = msLeft;
    state.sequence = now + 17;
    state.sentAtMs = now;
    // This is 2^52 + 1: the highest and the lowest of the 53 bits are both set, so losing
    // precision at the low end would change the value.
    state.lead = 4'503'599'627'370'497;  // random ids use 53 bits: exact in JSON
    const QByteArray bytes = encodeState(state);
    QVERIFY(bytes.size() < 200);
    const Decoded<ExamState> back = decodeState(bytes);
    // Checked before the value is read: on failure QVERIFY2 leaves the test, so the empty optional
    // below is not dereferenced.
    QVERIFY2(back.value.has_value(), qPrintable(back.reason));
    QCOMPARE(*back.value, state);
}

// Each row pairs a message with a part of the reason it must be refused for, so a message refused
// for some other reason fails too.
void MessageTest::badStateIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QByteArray good = encodeState(running());
    const QJsonObject fields = QJsonDocument::fromJson(good).object();
    // Copies the good fields and changes a single one, so each row built with it has one fault. An
    // undefined value removes the field, which is how the rows for missing fields are made.
    const auto with = [&fields](const char* key, const QJsonValue& value) {
        QJsonObject changed = fields;
        if (value.isUndefined())
            changed.remove(QLatin1String(key));
        else
            changed.insert(QLatin1String(key), value);
        return QJsonDocument(changed).toJson(QJsonDocument::Compact);
    };
    const QJsonValue gone(QJsonValue::Undefined);
    // 200 minutes in ms, more than the 90 set and more than the 180 a run may have.
    const double far = 200 * 60'000;
    QTest::newRow("not JSON") << QByteArray("hello") << "not JSON";
    QTest::newRow("empty") << QByteArray() << "not JSON";
    // The length 5 is given because the first byte is zero: without it the array would end there
    // and be empty, repeating the row above.
    QTest::newRow("random bytes") << QByteArray("\x00\xff{\x13\"", 5) << "not JSON";
    QTest::newRow("an array") << QByteArray("[1,2,3]") << "not a JSON object";
    // Drops the closing brace, as when the end of a message is lost.
    QTest::newRow("cut short") << good.left(good.size() - 1) << "not JSON";
    QTest::newRow("huge") << with("pad", QString(5000, QLatin1Char('x'))) << "more than 4096";
    QTest::newRow("no version") << with("v", gone) << "missing field 'v'";
    QTest::newRow("unknown version") << with("v", 2) << "unknown format version 2";
    QTest::newRow("version as text") << with("v", "1") << "'v' has the wrong type";
    QTest::newRow("no state") << with("state", gone) << "missing field 'state'";
    QTest::newRow("unknown state") << with("state", "sprinting") << "unknown state";
    QTest::newRow("state as number") << with("state", 3) << "'state' has the wrong type";
    QTest::newRow("minutes 0") << with("minutes", 0) << "minutes 0 outside";
    // With the accepted rows of 1 and 180 minutes, this row and the one before it pin both ends of
    // the range: 0 and 181 are the first values outside.
    QTest::newRow("minutes 181") << with("minutes", 181) << "minutes 181 outside";
    QTest::newRow("minutes as text") << with("minutes", "90") << "wrong type";
    QTest::newRow("minutes not whole") << with("minutes", 90.5) << "not an integer";
    QTest::newRow("minutes null") << with("minutes", QJsonValue::Null) << "wrong type";
    QTest::newRow("minutes as object") << with("minutes", QJsonObject{{"m", 90}}) << "wrong type";
    QTest::newRow("no end time") << with("endsAt", gone) << "missing field 'endsAt'";
    // Judged against the office's own sending time, never the receiver's clock.
    QTest::newRow("end time far future") << with("endsAt", double(now) + far) << "further from its sending than the 90";
    QTest::newRow("end time far past") << with("endsAt", double(now) - far) << "before it was sent";
    // The end lies 5,520,005 ms after the sending against 5,400,000 ms set. The excess of about
    // two minutes must be more than the slack allows.
    QTest::newRow("end time beyond the minutes set")
        << with("endsAt", double(now) + 92 * 60'000) << "further from its sending than the 90";
    QTest::newRow("lead as text") << with("lead", "x") << "'lead' has the wrong type";
    // A double this large does not fit in 64 bits and converting it would be undefined behaviour,
    // so the decoder has to refuse it before the cast.
    QTest::newRow("end time 1e300") << with("endsAt", 1e300) << "not an integer";
    QTest::newRow("no sequence") << with("seq", gone) << "missing field 'seq'";
    QTest::newRow("sequence as text") << with("seq", "7") << "wrong type";
    QTest::newRow("no send time") << with("sentAt", gone) << "missing field 'sentAt'";
    // Only the state's name changes here, so the message still has the running state's end time
    // and lacks the time left a pause needs.
    QTest::newRow("pause without time left") << with("state", "paused") << "missing field 'msLeft'";
    ExamState paused = running();
    paused.phase = ExamPhase::Paused;
    // One ms more than the 90 minutes hold (5,400,001 against 5,400,000). Time left gets no slack,
    // unlike an end time. encodeState writes such a value without complaint, so it is the decoder
    // that must refuse it.
    paused.msLeft = 90 * 60'000 + 1;
    QTest::newRow("pause with more left than set") << encodeState(paused) << "outside the 90 minutes";
    paused.msLeft = -1;
    QTest::newRow("pause with negative time left") << encodeState(paused) << "outside the 90 minutes";
}

void MessageTest::badStateIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const Decoded<ExamState> decoded = decodeState(bytes);
    QVERIFY(!decoded.value.has_value());
    // The rows hold a fragment of the reason, so its wording may grow around the fragment without
    // breaking them.
    QVERIFY2(decoded.reason.contains(reason), qPrintable(decoded.reason));
    // The reason stays short even for the message of over 5000 bytes, so it cannot be quoting its
    // input whole.
    QVERIFY(decoded.reason.size() < 200);
}

// Whatever arrives, the decoder either refuses it with a reason or returns a
// state inside the limits; run under the sanitizers too.
void MessageTest::randomBytesAndMutationsNeverPassOutOfRange()
{
    // The fixed seed gives the same 20,000 messages on each run, so a failure can be repeated.
    QRandomGenerator random(20261216);
    const QByteArray good = encodeState(running());
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        QByteArray bytes;
        // Even rounds send 0 to 299 random bytes, which mostly test the JSON parsing. Odd rounds
        // change one to three places of a good message to printable characters, which often leaves
        // it JSON and so reaches the checks of the fields.
        if (i % 2 == 0) {
            bytes.resize(random.bounded(0, 300));
            for (char& c : bytes)
                c = char(random.bounded(256));
        } else {
            bytes = good;
            for (int flips = random.bounded(1, 4); flips > 0; --flips)
                bytes[random.bounded(bytes.size())] = char(random.bounded(32, 127));
        }
        const Decoded<ExamState> decoded = decodeState(bytes);
        if (!decoded.value) {
            QVERIFY(!decoded.reason.isEmpty());
            continue;
        }
        ++accepted;
        const ExamState& s = *decoded.value;
        QVERIFY(s.minutes >= minMinutes && s.minutes <= maxMinutes);
        // The end may lie past the minutes set by at most endSlackMs, and before the sending by at
        // most the same. A pause, checked next, must fit the minutes exactly.
        if (s.phase == ExamPhase::Running)
            QVERIFY(s.endsAtMs - s.sentAtMs <= s.minutes * 60'000LL + endSlackMs &&
                    s.endsAtMs - s.sentAtMs >= -endSlackMs);
        if (s.phase == ExamPhase::Paused)
            QVERIFY(s.msLeft >= 0 && s.msLeft <= s.minutes * 60'000LL);
    }
    // Some mutations leave a valid message (a digit of the sequence changed).
    QVERIFY(accepted > 0);
}

void MessageTest::statusComesBackTheSame()
{
    // The two fractions, -6998.5 and 12.25, are exact in binary, so they can come back unchanged
    // through the JSON text. The lead's id is again 2^52 + 1.
    RoomStatus status{QStringLiteral("room12"), true, QStringLiteral("00:29:59 running"), -6998.5,
                      12.25, QStringLiteral("1.0.0"), now, 4'503'599'627'370'497, now + 60'000};
    const Decoded<RoomStatus> back = decodeStatus(encodeStatus(status));
    QVERIFY2(back.value.has_value(), qPrintable(back.reason));
    QCOMPARE(*back.value, status);
}

void MessageTest::badStatusIsRefused()
{
    // In turn: text that is no JSON, an object with most fields missing, and an online field
    // holding text where a boolean belongs.
    for (const QByteArray& bytes :
         {QByteArray("offline"), QByteArray("{\"v\":1,\"room\":\"r\"}"),
          QByteArray("{\"v\":1,\"room\":\"r\",\"online\":\"yes\",\"shows\":\"\",\"offset\":0,"
                     "\"rtt\":0,\"version\":\"1\",\"sentAt\":0}")}) {
        const Decoded<RoomStatus> decoded = decodeStatus(bytes);
        QVERIFY2(!decoded.value && !decoded.reason.isEmpty(), bytes.constData());
    }
}

// The flag given to encodeProbe and decodeProbe tells a request (false) from an answer (true). A
// request carries the id and the room's time, so only those two are compared; the answer must
// bring back the whole probe.
void MessageTest::probeAndAnswer()
{
    const ClockProbe probe{41, now, now + 7003, now + 7004};
    const Decoded<ClockProbe> request = decodeProbe(encodeProbe(probe, false), false);
    QVERIFY(request.value);
    QCOMPARE(request.value->id, 41);
    QCOMPARE(request.value->requestMs, now);
    const Decoded<ClockProbe> answer = decodeProbe(encodeProbe(probe, true), true);
    QVERIFY(answer.value);
    QCOMPARE(*answer.value, probe);
    // A request is no answer: the lead's times are missing.
    QVERIFY(!decodeProbe(encodeProbe(probe, false), true).value);
}

// The expected numbers follow from offset = ((t2 - t1) + (t3 - t4)) / 2 and round trip = (t4 - t1)
// - (t3 - t2). For the first row: (7010 + 6990) / 2 = 7000, and 21 - 1 = 20. The offset is the
// lead's clock minus the room's, so a lead that is behind gives a negative one.
void MessageTest::offsetFromSamples_data()
{
    // Each sample: t1 and t4 on the room's clock, t2 and t3 on the lead's.
    QTest::addColumn<QList<QList<qint64>>>("samples");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("roundTrip");
    QTest::newRow("one symmetric sample, lead 7 s ahead")
        << QList<QList<qint64>>{{1000, 8010, 8011, 1021}} << 7000.0 << 20.0;
    QTest::newRow("lead 4.5 s behind")
        << QList<QList<qint64>>{{10'000, 5'505, 5'505, 10'010}} << -4500.0 << 10.0;
    // The slower samples alone would give offsets of 6950 (round trip 200) and 6800 (round trip
    // 600). Uneven delays shift an offset by up to half its round trip, so the shortest is the
    // closest; averaging would spoil the 7000.
    QTest::newRow("shortest round trip wins over later, slower ones")
        << QList<QList<qint64>>{{0, 7002, 7002, 4}, {100, 7150, 7150, 300}, {400, 7500, 7500, 1000}}
        << 7000.0 << 4.0;
    // The second sample has the lead answering before it received the request, the third has the
    // answer arriving before the request left. The third's round trip would be -10 ms and would
    // win as the shortest if it were kept.
    QTest::newRow("impossible samples are dropped")
        << QList<QList<qint64>>{{0, 7010, 7010, 20}, {50, 9000, 8000, 60}, {100, 7000, 7000, 90}}
        << 7000.0 << 20.0;
}

void MessageTest::offsetFromSamples()
{
    QFETCH(QList<QList<qint64>>, samples);
    QFETCH(double, offset);
    QFETCH(double, roundTrip);
    // What addSample returns is not checked here, because some rows hold samples it must drop.
    ClockOffsetEstimator estimator;
    for (const QList<qint64>& s : samples)
        estimator.addSample(s[0], s[1], s[2], s[3]);
    QVERIFY(estimator.estimate());
    QCOMPARE(estimator.estimate()->offsetMs, offset);
    QCOMPARE(estimator.estimate()->roundTripMs, roundTrip);
}

void MessageTest::offsetKeptWhenNothingNew()
{
    ClockOffsetEstimator estimator;
    // Without a sample there is no estimate, rather than an offset of 0 that would look like
    // clocks in agreement.
    QVERIFY(!estimator.estimate());
    QVERIFY(estimator.addSample(0, 7005, 7005, 10));
    QVERIFY(!estimator.addSample(100, 9000, 9000, 50));  // answer before the request
    QCOMPARE(estimator.estimate()->offsetMs, 7000.0);
    // A slow sample pushes out an old fast one once enough newer ones came in.
    for (int i = 0; i < int(ClockOffsetEstimator::keptSamples); ++i)
        QVERIFY(estimator.addSample(1000, 2100, 2100, 1200));
    // Each newer sample gives (1100 + 900) / 2 = 1000 with a round trip of 200 ms. Were the first
    // sample still kept, its 10 ms would win and the offset would stay 7000, so a clock that was
    // set anew would go unnoticed.
    QCOMPARE(estimator.estimate()->offsetMs, 1000.0);
    QCOMPARE(estimator.estimate()->roundTripMs, 200.0);
}

// The largest details the office may send, in the widest characters, fit
// in a message; a state carrying them reads as one without them to a room
// that does not know the field, which reads only the fields it knows.
void MessageTest::detailsComeBackTheSame()
{
    ExamState state = running();
    // This character is one unit in a QString but three bytes in UTF-8, so a text at the length
    // limit takes three times that many bytes in the message.
    const std::string wide = QString(exam_link::maxDetailTextLength, QChar(0x8003)).toStdString();
    state.details.title = wide;
    state.details.centre = wide;
    // As many papers as are allowed, each with a different number of minutes, so papers coming
    // back in another order would show.
    for (int i = 0; i < countdown::maxPapers; ++i)
        state.details.papers.push_back({wide, countdown::maxPaperMinutes - i});
    state.details.extraPercents = {25, 50, 100, 200};
    const QByteArray bytes = encodeState(state);
    QVERIFY2(bytes.size() <= maxMessageBytes, qPrintable(QString::number(bytes.size())));
    const Decoded<ExamState> back = decodeState(bytes);
    QVERIFY2(back.value.has_value(), qPrintable(back.reason));
    QCOMPARE(*back.value, state);

    QJsonObject object = QJsonDocument::fromJson(bytes).object();
    // Details came in under the same format version. A new version number would make a reader that
    // knows only this one refuse the whole state.
    QCOMPARE(object.value(QStringLiteral("v")).toInt(), formatVersion);
    object.remove(QStringLiteral("details"));
    ExamState without = state;
    without.details = {};
    QCOMPARE(*decodeState(QJsonDocument(object).toJson()).value, without);
    QVERIFY2(!encodeState(without).contains("details"), "no details, no field");
}

// The rows hold the raw JSON of the details field, because several of them, such as a text in
// place of the object or minutes of 90.5, cannot be written through ExamDetails and encodeState.
void MessageTest::badDetailsLeaveTheStateReadable_data()
{
    QTest::addColumn<QByteArray>("details");
    QTest::newRow("not an object") << QByteArray("\"Finals\"");
    QTest::newRow("a paper of 301 minutes")
        << QByteArray(R"({"title":"F","papers":[{"title":"A","minutes":301}]})");
    QTest::newRow("a paper of 0 minutes")
        << QByteArray(R"({"papers":[{"title":"A","minutes":0}]})");
    QTest::newRow("a paper's minutes not whole")
        << QByteArray(R"({"papers":[{"title":"A","minutes":90.5}]})");
    QTest::newRow("a paper without a title") << QByteArray(R"({"papers":[{"minutes":90}]})");
    // Each of the seven papers is valid by itself, so only their number can be the fault.
    QTest::newRow("seven papers")
        << QByteArray(R"({"papers":[{"title":"A","minutes":1},{"title":"B","minutes":1},)"
                      R"({"title":"C","minutes":1},{"title":"D","minutes":1},{"title":"E","minutes":1},)"
                      R"({"title":"F","minutes":1},{"title":"G","minutes":1}]})");
    QTest::newRow("extra time 0 %") << QByteArray(R"({"extra":[0]})");
    QTest::newRow("extra time twice") << QByteArray(R"({"extra":[25,25]})");
    QTest::newRow("extra time as text") << QByteArray(R"({"extra":["25"]})");
    QTest::newRow("a title of 81 characters")
        << ("{\"title\":\"" + QByteArray(81, 't') + "\"}");
    // The raw string keeps the escape as it stands, so the JSON parser is what turns it into the
    // control character.
    QTest::newRow("a control character in the centre") << QByteArray(R"({"centre":"a\u0007b"})");
}

// Details out of bounds are dropped whole; the run they came with is still followed.
void MessageTest::badDetailsLeaveTheStateReadable()
{
    QFETCH(QByteArray, details);
    QByteArray bytes = encodeState(running());
    // Cuts the closing brace off and adds the details as a last field. This works because the
    // encoding is compact and running() has no details, for which encodeState writes no field;
    // otherwise the name would be there twice.
    bytes.chop(1);
    bytes += ",\"details\":" + details + "}";
    const Decoded<ExamState> back = decodeState(bytes);
    QVERIFY2(back.value.has_value(), qPrintable(back.reason));
    QCOMPARE(*back.value, running());
    QVERIFY(back.value->details.empty());
}

// The link's cases that the room page's tests run too: what one reader takes,
// the other takes; what one refuses, the other refuses for the same reason.
void MessageTest::sharedCases_data()
{
    QTest::addColumn<QJsonObject>("shared");
    QFile file(QStringLiteral(LINK_RULES_FILE));
    QVERIFY2(file.open(QIODevice::ReadOnly), LINK_RULES_FILE);
    QJsonParseError error{};
    const QJsonDocument rules = QJsonDocument::fromJson(file.readAll(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonArray cases = rules[QStringLiteral("cases")].toArray();
    // A missing or misspelt list reads as an empty array, and the test would then pass with hardly
    // a case run. The minimum catches that.
    QVERIFY(cases.size() > 50);
    for (const QJsonValue c : cases)
        QTest::newRow(qPrintable(c[QStringLiteral("name")].toString())) << c.toObject();
}

void MessageTest::sharedCases()
{
    QFETCH(QJsonObject, shared);
    const QString kind = shared.value(QStringLiteral("kind")).toString();
    // A name case asks whether a text may be a level of a topic. It has no message to decode, so
    // it ends here.
    if (kind == QLatin1String("name")) {
        QCOMPARE(topics::isLevel(shared.value(QStringLiteral("text")).toString()),
                 shared.value(QStringLiteral("valid")).toBool());
        return;
    }
    const QByteArray bytes = caseBytes(shared);
    const QJsonObject reads = shared.value(QStringLiteral("reads")).toObject();
    const QString refused = shared.value(QStringLiteral("refused")).toString();
    // Exactly one of the two must be given. With both, the expected fields would be ignored; with
    // neither, the case would have nothing definite to expect.
    QVERIFY2(reads.isEmpty() != refused.isEmpty(), "a case either reads or is refused");
    // Serves all three kinds of decoded value. A failing QVERIFY2 in here leaves just the lambda
    // and not the test, so nothing that relies on its success may follow a call.
    const auto check = [&](const auto& decoded, const auto& expected) {
        if (!refused.isEmpty()) {
            QVERIFY2(!decoded.value.has_value(), "taken");
            QVERIFY2(decoded.reason.contains(refused), qPrintable(decoded.reason));
            return;
        }
        QVERIFY2(decoded.value.has_value(), qPrintable(decoded.reason));
        QCOMPARE(*decoded.value, expected);
    };
    if (kind == QLatin1String("state")) {
        check(decodeState(bytes), stateRead(reads));
    } else if (kind == QLatin1String("answer")) {
        check(decodeProbe(bytes, true), ClockProbe{whole(reads, "id"), whole(reads, "t1"), whole(reads, "t2"),
                                                   whole(reads, "t3"), whole(reads, "lead")});
    } else if (kind == QLatin1String("status")) {
        // The values follow the order of RoomStatus's members. The last one has no field in the
        // shared cases and is expected to be empty.
        check(decodeStatus(bytes),
              RoomStatus{reads[QStringLiteral("room")].toString(), reads[QStringLiteral("online")].toBool(),
                         reads[QStringLiteral("shows")].toString(), reads[QStringLiteral("offset")].toDouble(),
                         reads[QStringLiteral("rtt")].toDouble(), reads[QStringLiteral("version")].toString(),
                         whole(reads, "sentAt"), whole(reads, "lead"), whole(reads, "endsAt"), QString()});
    } else {
        // A kind that was mistyped or is new in the file fails here instead of passing unchecked.
        QFAIL(qPrintable(QStringLiteral("a case of an unknown kind: ") + kind));
    }
}

// Needs no display: the main it makes starts a QCoreApplication. The moc file below is included
// because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(MessageTest)
#include "message_test.moc"
