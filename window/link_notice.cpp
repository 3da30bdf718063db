#include "link_notice.h"

#include <QCoreApplication>
#include <cmath>

namespace link_notice {

namespace {

// The locale's short time of day. Qt before 6.7 knows no flexible day period
// (CLDR's 'B', Taiwan's "上午" and "下午") and would print the letter itself:
// the AM/PM text of the same locale takes its place.
QString timeOfDay(const QLocale& locale, const QTime& time)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'\'')
            quoted = !quoted;
        else if (!quoted && format[i] == u'B')
            format.replace(i, 1, QStringLiteral("AP"));
    }
    return locale.toString(time, format);
}

// The invigilator decides: the line says what the rooms did not confirm and
// how far this PC's clock lies from what they count.
Notice unconfirmedNotice(const exam_link::TakeoverVerdict& verdict)
{
    if (!verdict.differenceMs)
        return {Kind::Unconfirmed, Tone::Attention,
                QCoreApplication::translate(
                    "LinkNotice", "Took the running exam over, but no room confirmed its end: this "
                                  "PC's clock decides it — compare with a room's time")};
    //: %1 rooms of %2 agree; %3 seconds, signed, "+300" or "-2".
    return {Kind::Unconfirmed, Tone::Attention,
            QCoreApplication::translate("LinkNotice",
                                        "Took the running exam over, but only %1 of %2 rooms agree "
                                        "on its end: this PC's clock decides it, %3 s from the "
                                        "rooms' — compare with a room's time")
                .arg(verdict.agreeing)
                .arg(verdict.voters)
                .arg((*verdict.differenceMs >= 0 ? QStringLiteral("+") : QString()) +
                     QString::number(std::llround(*verdict.differenceMs / 1000.0)))};
}

}  // namespace

History seen(History before, bool up, const QDateTime& now)
{
    if (up)
        return {true, std::nullopt};
    if (before.everUp && !before.lostAt)
        before.lostAt = now;
    return before;
}

// One text per case, each a whole sentence for its translator.
Notice noticeFor(const Link& link, const History& history, const QLocale& locale)
{
    const bool room = link.role == exam_link::Role::Follow;
    const QString reason = link.up || !link.refused ? QString() : link.detail;
    if (!reason.isEmpty()) {
        //: %1 is the broker account (a room's name), %2 the exam, %3 the reason in English.
        return {Kind::Refused, Tone::Attention,
                QCoreApplication::translate(
                    "LinkNotice", "Tell IT: the exam link refused the account %1 for exam %2 (%3)")
                    .arg(link.account, link.exam, reason)};
    }
    if (!link.up && history.lostAt) {
        const QString since = timeOfDay(locale, history.lostAt->time());
        QString words;
        if (!room)
            //: %1 is the time of day the link was lost, "10:42".
            words = QCoreApplication::translate("LinkNotice",
                                                "Lost the exam link since %1 — the rooms count on "
                                                "and get your presses when it is back");
        else if (link.office == exam_link::ExamPhase::Running)
            //: %1 is the time of day the link was lost, "10:42".
            words = QCoreApplication::translate(
                "LinkNotice",
                "Lost the exam office since %1 — the time shown goes on; "
                "tell the exams office if this stays");
        else
            //: %1 is the time of day the link was lost, "10:42".
            words = QCoreApplication::translate("LinkNotice",
                                                "Lost the exam office since %1 — still trying; "
                                                "tell the exams office if this stays");
        return {Kind::Lost, Tone::Attention, words.arg(since)};
    }
    if (!link.up && !link.detail.isEmpty()) {
        return {Kind::CannotReach, Tone::Attention,
                room ? QCoreApplication::translate("LinkNotice",
                                                   "Cannot reach the exam office yet, still trying "
                                                   "— tell the exams office if this stays")
                     : QCoreApplication::translate("LinkNotice",
                                                   "Cannot reach the exam link yet, still trying — "
                                                   "the rooms follow once it is up")};
    }
    if (!room) {
        if (!link.up)
            return {
                Kind::Connecting, Tone::Quiet,
                QCoreApplication::translate(
                    "LinkNotice", "Connecting to the exam link — the rooms follow once it is up")};
        if (link.unconfirmed)
            return unconfirmedNotice(*link.unconfirmed);
        //: %1 is the exam.
        return {Kind::Leading, Tone::Quiet,
                QCoreApplication::translate("LinkNotice",
                                            "Exam office of exam %1 — the rooms follow this timer")
                    .arg(link.exam)};
    }
    if (!link.up || !link.office) {
        return {
            link.up ? Kind::Waiting : Kind::Connecting, Tone::Quiet,
            QCoreApplication::translate(
                "LinkNotice",
                "Waiting for the exam office — the timer starts when the office starts the exam")};
    }
    if (link.office == exam_link::ExamPhase::Set)
        //: %1 is the exam, %2 the room.
        return {Kind::Following, Tone::Quiet,
                QCoreApplication::translate("LinkNotice",
                                            "Following the exam office (exam %1, room %2) — the "
                                            "timer starts when the office starts the exam")
                    .arg(link.exam, link.account)};
    //: %1 is the exam, %2 the room.
    return {
        Kind::Following, Tone::Quiet,
        QCoreApplication::translate("LinkNotice", "Following the exam office (exam %1, room %2)")
            .arg(link.exam, link.account)};
}

std::optional<QString> announcementFor(const Notice& before, const Notice& after)
{
    const auto troubled = [](Kind k) {
        return k == Kind::Lost || k == Kind::Refused || k == Kind::Unconfirmed;
    };
    if (troubled(after.kind) && before.kind != after.kind)
        return after.text;
    if (troubled(before.kind) && (after.kind == Kind::Following || after.kind == Kind::Leading ||
                                  after.kind == Kind::Waiting)) {
        //: Spoken once when the link is back; %1 is the line now shown.
        return QCoreApplication::translate("LinkNotice", "Connected again: %1").arg(after.text);
    }
    return std::nullopt;
}

}  // namespace link_notice
