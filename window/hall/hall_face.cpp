/*
 * Words the hall's numbers into a HallFace in one pass: hallFaceOf fills the heading, clock,
 * digits, colours and status first, then the finishes, which need a started run. Instants in UTC
 * seconds become text through timeOfDayText, and lengths of time through hallClockText for the eye
 * or timeLeftInWords for the ear. Nothing is kept between calls, so the view can ask again at each
 * refresh and compare the new face with the last.
 */
#include "hall_face.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cmath>

#include "accessibility.h"
#include "network_text.h"

using countdown::PaperStage;

namespace {

QDateTime localTime(double utcSeconds)
{
    // Floored, not rounded, so a second shows only once it is reached: 59.9 still reads as 59.
    return QDateTime::fromMSecsSinceEpoch(std::llround(std::floor(utcSeconds) * 1000.0));
}

// Only %1 is replaced; the last % has no digit after it and stays as the sign.
QString extraLabel(int percent)
{
    //: An extra-time finish: %1 is the percentage, e.g. "+25 %".
    return QCoreApplication::translate("hall view", "+%1 %").arg(percent);
}

// "finish 10:30:00, +25 % 10:52:30"
QString finishesText(const countdown::PaperNumbers& paper, const QLocale& locale)
{
    QStringList parts;
    for (const countdown::FinishTime& finish : paper.finishes) {
        const QString at = timeOfDayText(finish.wallSeconds, locale);
        // Percent 0 marks the paper's ordinary finish; other values name their extra time before
        // the hour.
        parts << (finish.percent == 0 ? QCoreApplication::translate("hall view", "finish %1").arg(at)
                                      : extraLabel(finish.percent) + QLatin1Char(' ') + at);
    }
    return parts.join(QCoreApplication::translate("hall view", ", "));
}

QString statusText(const countdown::HallNumbers& numbers, const QLocale& locale)
{
    switch (numbers.status) {
    case countdown::HallStatus::Counting: return {};
    case countdown::HallStatus::NotStarted: return QCoreApplication::translate("hall view", "Not started");
    //: %1 is the time of day the run was paused.
    case countdown::HallStatus::Paused: return QCoreApplication::translate("hall view", "Paused at %1").arg(timeOfDayText(numbers.pausedAt, locale));
    case countdown::HallStatus::TimeIsUp: return QCoreApplication::translate("hall view", "Time is up");
    case countdown::HallStatus::ExtraTime: return QCoreApplication::translate("hall view", "Extra time");
    }
    // Reached only by a value outside the cases; the empty text hides the status label.
    return {};
}

// `words` picks the spoken form. With 299 seconds left in extra time, the drawn form is "finished;
// extra time: 04:59 left".
QString standingText(const countdown::PaperStanding& standing, bool words)
{
    const QString left = words ? accessibility::timeLeftInWords(standing.secondsLeft)
                               : QCoreApplication::translate("hall view", "%1 left").arg(hallClockText(standing.secondsLeft));
    switch (standing.stage) {
    case PaperStage::Writing: return left;
    //: A paper past its finish, its extra time still running.
    case PaperStage::ExtraTime: return QCoreApplication::translate("hall view", "finished; extra time: %1").arg(left);
    case PaperStage::Finished: return QCoreApplication::translate("hall view", "finished");
    }
    return {};
}

}  // namespace

// 6299 seconds give 1 hour, 104 % 60 = 44 minutes and 59 seconds: "1:44:59". Below an hour the
// minutes keep two places, so 59 gives "00:59".
QString hallClockText(int seconds)
{
    const int h = seconds / 3600;
    const int m = seconds / 60 % 60;
    const int s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

QString timeOfDayText(double utcSeconds, const QLocale& locale)
{
    // The locale's long time format has the seconds; its time zone is left out.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    // Trimmed because removing the zone leaves its space behind: "HH:mm:ss t" becomes "HH:mm:ss ".
    return locale.toString(localTime(utcSeconds).time(), format.trimmed());
}

HallFace hallFaceOf(const countdown::HallNumbers& numbers, const countdown::ExamDetails& details,
                    double now, const QLocale& locale)
{
    HallFace face;
    // The office's words, from the network: plain characters only.
    face.centre = network_text::shown(QString::fromStdString(details.centre));
    face.title = network_text::shown(QString::fromStdString(details.title));
    face.date = locale.toString(localTime(now).date(), QLocale::LongFormat);
    face.timeOfDay = timeOfDayText(now, locale);
    face.digits = hallClockText(numbers.large.secondsLeft);
    face.spokenDigits = accessibility::timeLeftInWords(numbers.large.secondsLeft);
    face.ink = colourOf(numbers.digits);
    face.paper = colourOf(numbers.background);
    face.status = statusText(numbers, locale);

    // Before the start, times and rows stay empty, and startedAt must not be read below.
    if (!numbers.startedAt)
        return face;
    const QString started = QCoreApplication::translate("hall view", "Started %1").arg(timeOfDayText(*numbers.startedAt, locale));
    // A single paper needs no row: its finishes join the start on one line.
    if (numbers.papers.size() == 1) {
        face.times = started + QCoreApplication::translate("hall view", " \u00b7 ") + finishesText(numbers.papers.front(), locale);
        return face;
    }
    face.times = started;
    for (const countdown::PaperNumbers& paper : numbers.papers) {
        const QString title = network_text::shown(QString::fromStdString(paper.paper.title));
        // Passed to one arg() call below, so a "%2" inside a paper's title is kept as text and not
        // filled in.
        const QString finishes = finishesText(paper, locale);
        //: A paper's row: its title, its finishes, where it stands.
        face.rows.append({QCoreApplication::translate("hall view", "%1 \u2014 %2 \u2014 %3").arg(title, finishes, standingText(paper.standing, false)),
                          QCoreApplication::translate("hall view", "%1, %2, %3").arg(title, finishes, standingText(paper.standing, true))});
    }
    return face;
}
