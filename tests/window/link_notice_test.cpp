// The exam link's line in words: what a room and the office read on their
// screens in each state of the link, when the time of a loss is taken, and
// which changes a screen reader speaks.

#include <QTest>

#include "link_notice.h"

using exam_link::ExamPhase;
using exam_link::Role;
using link_notice::History;
using link_notice::Kind;
using link_notice::Link;
using link_notice::Notice;
using link_notice::Tone;

// Checks the link's line as a chain of plain values: what was seen of the link builds a History,
// noticeFor turns a Link and that History into a Notice of kind, tone and text, and
// announcementFor compares two notices to decide what is spoken. No broker or window takes part;
// times and locales are handed in, so the results do not hang on the machine's clock or language.
// The enums and structs are declared as metatypes because the tables carry them as columns, and
// each table's rows must give their values in the order and types of its columns.
Q_DECLARE_METATYPE(Role)
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Tone)
Q_DECLARE_METATYPE(std::optional<ExamPhase>)
Q_DECLARE_METATYPE(History)

namespace {

// A day in local time; the notice reads only its time of day.
QDateTime at(const QString& hhmm)
{
    return QDateTime(QDate(2027, 1, 15), QTime::fromString(hhmm, QStringLiteral("HH:mm")));
}

// The history of a link that was up and then went down at this time.
History lostAt(const QString& hhmm)
{
    return {true, at(hhmm)};
}

// Three pasts matter to the line: a link that has not been up yet, one that was up with no loss
// pending, and one with a time of loss. The first two differ just in the flag, which separates
// "cannot reach" from "lost".
const History neverUp{};
const History upBefore{true, std::nullopt};
// An empty phase means no word from the office, which is different from hearing that the exam is
// set, running or paused.
const std::optional<ExamPhase> nothingHeard;

}  // namespace

// Qt Test calls a slot's _data partner first and then runs the slot once for each row, so a
// failure names the row it happened in.
class LinkNoticeTest : public QObject {
    Q_OBJECT
private slots:
    void lineForEachStateOfTheLink_data();
    void lineForEachStateOfTheLink();
    void timeOfTheLossIsTheFirstDownAfterAnUp_data();
    void timeOfTheLossIsTheFirstDownAfterAnUp();
    void spokenOnceWhenLostRefusedOrBack_data();
    void spokenOnceWhenLostRefusedOrBack();
    void officeSaysWhatTheRoomsDidNotConfirm_data();
    void officeSaysWhatTheRoomsDidNotConfirm();
};

// The rows run through the room's states and then the office's. Between them they fix which input
// wins: a refusal over a loss, a link that is up over an old reason, and a past connection over a
// first attempt that fails.
void LinkNoticeTest::lineForEachStateOfTheLink_data()
{
    QTest::addColumn<Role>("role");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<std::optional<ExamPhase>>("office");
    QTest::addColumn<History>("history");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Tone>("tone");
    QTest::addColumn<QString>("text");

    const QLocale c = QLocale::c();
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
    const QString waiting = QStringLiteral(
        "Waiting for the exam office — the timer starts when the office starts the exam");
    const QString following =
        QStringLiteral("Following the exam office (exam hall-b, room room12)");
    // The place marker takes the time as the row's locale writes it; the other loss text has 10:42
    // written in, as both its rows use the British clock.
    const QString lostRunning = QStringLiteral(
        "Lost the exam office since %1 — the time shown goes on; tell the exams office if this "
        "stays");
    const QString lostStill = QStringLiteral(
        "Lost the exam office since 10:42 — still trying; tell the exams office if this stays");
    const QString cannotReach = QStringLiteral(
        "Cannot reach the exam office yet, still trying — tell the exams office if this stays");
    // The marker takes the reason word for word, so the person told to call IT can read out what
    // the broker or the TLS set-up said.
    const QString refused =
        QStringLiteral("Tell IT: the exam link refused the account room12 for exam hall-b (%1)");
    const Role room = Role::Follow;
    const Role office = Role::Lead;

    // No reason has come in yet, so this is still a quiet first attempt. With a reason such as
    // "Connection refused" the same room gets CannotReach and the attention tone.
    QTest::newRow("room starting: waits, quiet")
        << room << false << QString() << false << nothingHeard << neverUp << c << Kind::Connecting
        << Tone::Quiet << waiting;
    // The words are those of a room still connecting; the kind alone tells that the link is up.
    QTest::newRow("room up, no word from the office yet")
        << room << true << QString() << false << nothingHeard << upBefore << c << Kind::Waiting
        << Tone::Quiet << waiting;
    // Minutes set but not started: the room names its exam and account, and still says what it is
    // waiting for.
    QTest::newRow("room up, the office has set the minutes")
        << room << true << QString() << false << std::optional(ExamPhase::Set) << upBefore << c
        << Kind::Following << Tone::Quiet
        << QStringLiteral(
               "Following the exam office (exam hall-b, room room12) — the timer "
               "starts when the office starts the exam");
    QTest::newRow("room up, running")
        << room << true << QString() << false << std::optional(ExamPhase::Running) << upBefore << c
        << Kind::Following << Tone::Quiet << following;
    QTest::newRow("room up, paused")
        << room << true << QString() << false << std::optional(ExamPhase::Paused) << upBefore << c
        << Kind::Following << Tone::Quiet << following;
    // The reason of an earlier failure may still be in the link, so being up has to outrank it.
    QTest::newRow("room up again: an old reason is not shown")
        << room << true << QStringLiteral("The connection was lost.") << false
        << std::optional(ExamPhase::Running) << upBefore << c << Kind::Following << Tone::Quiet
        << following;
    QTest::newRow("room lost while running: the time goes on, 24-hour clock")
        << room << false << QStringLiteral("The connection was lost.") << false
        << std::optional(ExamPhase::Running) << lostAt("10:42") << gb << Kind::Lost
        << Tone::Attention << lostRunning.arg("10:42");
    // The same 14:05 is given to two locales, which shows that the clock's form follows the locale
    // handed in and not a fixed pattern.
    QTest::newRow("room lost in the afternoon, US English")
        << room << false << QStringLiteral("Connection refused") << false
        << std::optional(ExamPhase::Running) << lostAt("14:05")
        << QLocale(QLocale::English, QLocale::UnitedStates) << Kind::Lost << Tone::Attention
        << lostRunning.arg(QStringLiteral("2:05 PM"));
    QTest::newRow("room lost, Taiwan's clock")
        << room << false << QStringLiteral("Connection refused") << false
        << std::optional(ExamPhase::Running) << lostAt("14:05")
        << QLocale(QLocale::Chinese, QLocale::Taiwan) << Kind::Lost << Tone::Attention
        << lostRunning.arg(QStringLiteral("下午2:05"));
    // With no phase heard, the room cannot claim that a shown time goes on, so it gets the text
    // that says it is still trying.
    QTest::newRow("room lost before the office spoke")
        << room << false << QStringLiteral("The connection was lost.") << false << nothingHeard
        << lostAt("10:42") << gb << Kind::Lost << Tone::Attention << lostStill;
    // A paused exam's time stands still, so promising that it goes on would mislead the room.
    QTest::newRow("room lost while paused: nothing goes on")
        << room << false << QStringLiteral("The connection was lost.") << false
        << std::optional(ExamPhase::Paused) << lostAt("10:42") << gb << Kind::Lost
        << Tone::Attention << lostStill;
    // The reason contains "refused" but the flag is false. The flag decides the kind, so words in
    // a system's message must not send the room to IT.
    QTest::newRow("room never up, nothing listens: the system's lower-case refusal")
        << room << false << QStringLiteral("Connection refused") << false << nothingHeard << neverUp << c
        << Kind::CannotReach << Tone::Attention << cannotReach;
    // The same trap with a capital letter and a broker's wording: retrying can mend this, so it
    // stays CannotReach.
    QTest::newRow("room never up, a failure that retrying mends")
        << room << false << QStringLiteral("Connection Refused: broker unavailable.") << false
        << nothingHeard << neverUp << c << Kind::CannotReach << Tone::Attention << cannotReach;
    QTest::newRow("room refused: wrong password")
        << room << false << QStringLiteral("the broker refused the account \"room12\" and its password") << true
        << nothingHeard << neverUp << c << Kind::Refused << Tone::Attention
        << refused.arg("the broker refused the account \"room12\" and its password");
    // The history holds a loss at 10:42 and the phase is running, which alone would give the loss
    // text. The refusal wins, as waiting does not mend a wrong password.
    QTest::newRow("room refused after it was up: the refusal, not the loss")
        << room << false << QStringLiteral("the broker refused the account \"room12\" and its password") << true
        << std::optional(ExamPhase::Running) << lostAt("10:42") << c << Kind::Refused
        << Tone::Attention << refused.arg("the broker refused the account \"room12\" and its password");
    QTest::newRow("room refused: the broker's certificate is not trusted")
        << room << false << QStringLiteral("the broker's certificate is signed by \"Other CA\", an authority this computer does not trust") << true << nothingHeard << neverUp << c
        << Kind::Refused << Tone::Attention << refused.arg("the broker's certificate is signed by \"Other CA\", an authority this computer does not trust");
    QTest::newRow("room refused: its own TLS set-up failed")
        << room << false << QStringLiteral("TLS set-up failed: cannot read exams-ca.crt") << true
        << nothingHeard << neverUp << c << Kind::Refused << Tone::Attention
        << refused.arg("TLS set-up failed: cannot read exams-ca.crt");
    // The office's rows have no phase, since it leads and hears none; its texts speak of the rooms
    // that follow.
    QTest::newRow("office connecting")
        << office << false << QString() << false << nothingHeard << neverUp << c << Kind::Connecting
        << Tone::Quiet
        << QStringLiteral("Connecting to the exam link — the rooms follow once it is up");
    QTest::newRow("office up") << office << true << QString() << false << nothingHeard << upBefore << c
                               << Kind::Leading << Tone::Quiet
                               << QStringLiteral(
                                      "Exam office of exam hall-b — the rooms follow this timer");
    QTest::newRow("office never up, nothing listens")
        << office << false << QStringLiteral("Connection refused") << false << nothingHeard << neverUp << c
        << Kind::CannotReach << Tone::Attention
        << QStringLiteral(
               "Cannot reach the exam link yet, still trying — the rooms follow once it is up");
    // The C locale's short time has seconds, so 10:42 is written 10:42:00.
    QTest::newRow("office lost, C locale: seconds too")
        << office << false << QStringLiteral("The connection was lost.") << false << nothingHeard
        << lostAt("10:42") << c << Kind::Lost << Tone::Attention
        << QStringLiteral(
               "Lost the exam link since 10:42:00 — the rooms count on and get your presses "
               "when it is back");
    // The shared text names the room's account, so that name is swapped for the office's. The
    // reason filled in before it already says office and is left as it is.
    QTest::newRow("office refused")
        << office << false << QStringLiteral("the broker refused the account \"office\" and its password") << true << nothingHeard
        << neverUp << c << Kind::Refused << Tone::Attention
        << refused.arg("the broker refused the account \"office\" and its password").replace("room12", "office");
}

// The account follows the role, because the texts quote it. The text is compared first, so a
// failing row shows the wrong words before a wrong kind or tone.
void LinkNoticeTest::lineForEachStateOfTheLink()
{
    QFETCH(Role, role);
    QFETCH(bool, up);
    QFETCH(QString, detail);
    QFETCH(bool, refused);
    QFETCH(std::optional<ExamPhase>, office);
    QFETCH(History, history);
    QFETCH(QLocale, locale);
    const Link link{role,
                    QStringLiteral("hall-b"),
                    role == Role::Lead ? QStringLiteral("office") : QStringLiteral("room12"),
                    up,
                    detail,
                    refused,
                    office};
    const Notice notice = link_notice::noticeFor(link, history, locale);
    QTEST(notice.text, "text");
    QTEST(notice.kind, "kind");
    QTEST(notice.tone, "tone");
}

// Each row is a run of sightings parted by spaces, a letter and a time in each, and the loss time
// that must remain after the last; empty means none.
void LinkNoticeTest::timeOfTheLossIsTheFirstDownAfterAnUp_data()
{
    QTest::addColumn<QString>("seen");  // "u" up or "d" down, at a time of day
    QTest::addColumn<QString>("lostAt");

    QTest::newRow("never up: nothing was lost") << "d10:00 d10:01"
                                                << "";
    // The down at 10:00 came before the link was ever up, so it is no loss, and the up at 10:01
    // leaves nothing pending.
    QTest::newRow("up: nothing lost") << "d10:00 u10:01"
                                      << "";
    QTest::newRow("down after up") << "u10:00 d10:42"
                                   << "10:42";
    // Retries at 10:43 and 10:45 see the link down again; moving the time along with them would
    // hide how long the room has been cut off.
    QTest::newRow("each failed retry keeps the first loss") << "u10:00 d10:42 d10:43 d10:45"
                                                            << "10:42";
    QTest::newRow("back up forgets the loss") << "u10:00 d10:42 u10:50"
                                              << "";
    // The up at 10:50 clears 10:42, so 11:05 counts as a first down again and 11:06 does not
    // replace it.
    QTest::newRow("a second loss has its own time") << "u10:00 d10:42 u10:50 d11:05 d11:06"
                                                    << "11:05";
    QTest::newRow("a window seeing up twice") << "u10:00 u10:10 d10:42"
                                              << "10:42";
}

void LinkNoticeTest::timeOfTheLossIsTheFirstDownAfterAnUp()
{
    QFETCH(QString, seen);
    // Starts as a link that has not been up; each step's result is the next step's input, so the
    // order of the sightings matters.
    History history;
    for (const QString& step : seen.split(' '))
        history = link_notice::seen(history, step.startsWith('u'), at(step.mid(1)));
    QTEST(history.lostAt ? history.lostAt->toString("HH:mm") : QString(), "lostAt");
}

// Speech is for changes that need someone to act, or that end such a state. A repeated state, and
// the ordinary steps of starting up, stay silent so that a screen reader does not talk over the
// exam.
void LinkNoticeTest::spokenOnceWhenLostRefusedOrBack_data()
{
    QTest::addColumn<Kind>("before");
    QTest::addColumn<Kind>("after");
    QTest::addColumn<QString>("spoken");  // empty: nothing

    const auto row = [](const char* name, Kind before, Kind after, const char* spoken) {
        QTest::newRow(name) << before << after << QString::fromUtf8(spoken);
    };
    row("lost while following", Kind::Following, Kind::Lost, "after");
    row("lost at the office", Kind::Leading, Kind::Lost, "after");
    // Each failed retry gives Lost again; speaking it would repeat the warning for as long as the
    // link is down.
    row("a failed retry after the loss", Kind::Lost, Kind::Lost, "");
    row("refused at start-up", Kind::Connecting, Kind::Refused, "after");
    row("refused after a loss", Kind::Lost, Kind::Refused, "after");
    row("back, following", Kind::Lost, Kind::Following, "Connected again: after");
    row("back, nothing heard yet", Kind::Lost, Kind::Waiting, "Connected again: after");
    // A refusal counts as trouble as much as a loss does, so its end is also announced as
    // connected again.
    row("accepted after a refusal", Kind::Refused, Kind::Leading, "Connected again: after");
    row("start-up: connected", Kind::Connecting, Kind::Waiting, "");
    row("start-up: the office heard", Kind::Waiting, Kind::Following, "");
    row("start-up: nothing listens yet", Kind::Connecting, Kind::CannotReach, "");
    // Nothing was spoken on the way into CannotReach, so "Connected again" would refer to a break
    // nobody heard of.
    row("reached at last", Kind::CannotReach, Kind::Following, "");
}

void LinkNoticeTest::spokenOnceWhenLostRefusedOrBack()
{
    QFETCH(Kind, before);
    QFETCH(Kind, after);
    // The two texts differ so that the result shows which notice was spoken: the new one, with or
    // without the prefix. Both tones are quiet, so the kinds alone make the difference.
    const std::optional<QString> spoken =
        link_notice::announcementFor({before, Tone::Quiet, QStringLiteral("before")},
                                     {after, Tone::Quiet, QStringLiteral("after")});
    QTEST(spoken.value_or(QString()), "spoken");
}

// An office that took a running exam over without the rooms' agreement says,
// in amber and once aloud, how many agreed and how far its clock is from theirs.
void LinkNoticeTest::officeSaysWhatTheRoomsDidNotConfirm_data()
{
    QTest::addColumn<int>("voters");
    QTest::addColumn<int>("agreeing");
    QTest::addColumn<qint64>("differenceMs");
    QTest::addColumn<QString>("text");
    // Both markers are filled in one call, the first with a count such as "2 of 4", the second
    // with signed whole seconds.
    const QString some = QStringLiteral(
        "Took the running exam over, but only %1 rooms agree on its end: this PC's clock decides "
        "it, %2 s from the rooms' — compare with a room's time");
    // With no room answering there is no difference to tell; the zero here is a filler that the
    // test does not pass on.
    QTest::newRow("no room answered") << 0 << 0 << qint64(0)
        << QStringLiteral("Took the running exam over, but no room confirmed its end: this PC's "
                          "clock decides it — compare with a room's time");
    // A negative difference means this PC is ahead: -300400 ms is -300.4 s, written as -300.
    QTest::newRow("two against two, this PC 5 min ahead")
        << 4 << 2 << qint64(-300'400) << some.arg(QStringLiteral("2 of 4"), QStringLiteral("-300"));
    // One room agreeing with itself still counts as unconfirmed. 1500 ms is 1.5 s, rounded to 2
    // and given a plus sign.
    QTest::newRow("one room alone, this PC 1.5 s behind")
        << 1 << 1 << qint64(1'500) << some.arg(QStringLiteral("1 of 1"), QStringLiteral("+2"));
}

void LinkNoticeTest::officeSaysWhatTheRoomsDidNotConfirm()
{
    QFETCH(int, voters);
    QFETCH(int, agreeing);
    QFETCH(qint64, differenceMs);
    QFETCH(QString, text);
    Link link{Role::Lead, QStringLiteral("hall-b"), QStringLiteral("office"), true, {}, false, {}};
    // The notice before the verdict is kept, because the announcement depends on the change from
    // it to the next one.
    const Notice leading = link_notice::noticeFor(link, History{true, {}}, QLocale::c());
    // The difference is left empty when no room voted, so a missing answer is not taken for clocks
    // that agree to the millisecond.
    link.unconfirmed = exam_link::TakeoverVerdict{
        std::nullopt, voters, agreeing, voters ? std::optional(differenceMs) : std::nullopt};
    const Notice notice = link_notice::noticeFor(link, History{true, {}}, QLocale::c());
    QCOMPARE(notice.text, text);
    QCOMPARE(notice.kind, Kind::Unconfirmed);
    QCOMPARE(notice.tone, Tone::Attention);
    // The whole line is spoken, without the "Connected again" prefix, though the link was up
    // before and after.
    QCOMPARE(link_notice::announcementFor(leading, notice), std::optional(text));
}

QTEST_GUILESS_MAIN(LinkNoticeTest)
#include "link_notice_test.moc"
