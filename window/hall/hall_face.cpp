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
    return QDateTime::fromMSecsSinceEpoch(std::llround(std::floor(utcSeconds) * 1000.0));
}

QString extraLabel(int percent)
{
    //: An extra-time finish: %1 is the percentage, e.g. "+25 %".
    return QCoreApplication::translate("hall view", "+%1 %").arg(percent);
}

// "finish 10:30:00, +25 % 10:52:30"
QString finishesText(const countdown::Paper& paper, const countdown::ExamDetails& details,
                     const countdown::ExamTimeline& timeline, const QLocale& locale)
{
    QStringList parts;
    parts << QCoreApplication::translate("hall view", "finish %1").arg(timeOfDayText(timeline.finishWallSeconds(paper.minutes * 60), locale));
    for (const int percent : details.extraPercents)
        parts << extraLabel(percent) + QLatin1Char(' ') +
                     timeOfDayText(timeline.finishWallSeconds(
                                       countdown::extraTimeSeconds(paper.minutes, percent)),
                                   locale);
    return parts.join(QCoreApplication::translate("hall view", ", "));
}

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
    return locale.toString(localTime(utcSeconds).time(), format.trimmed());
}

HallFace hallFaceAt(const HallMoment& moment, const QLocale& locale)
{
    const countdown::ExamDetails& details = *moment.details;
    const countdown::ExamTimeline& timeline = *moment.timeline;
    const std::vector<countdown::Paper> papers = countdown::papersOf(details, moment.runMinutes);
    const double elapsed = timeline.elapsed(moment.now);

    HallFace face;
    // The office's words, from the network: plain characters only.
    face.centre = network_text::shown(QString::fromStdString(details.centre));
    face.title = network_text::shown(QString::fromStdString(details.title));
    face.date = locale.toString(localTime(moment.now).date(), QLocale::LongFormat);
    face.timeOfDay = timeOfDayText(moment.now, locale);

    const countdown::LargeClock large = countdown::largeClockAt(papers, details.extraPercents, elapsed);
    face.digits = hallClockText(large.secondsLeft);
    face.spokenDigits = accessibility::timeLeftInWords(large.secondsLeft);
    // The run's colours for the time shown; the window's white is the hall's dark.
    const countdown::Phase phase = countdown::phaseFor(large.secondsLeft);
    const bool normal = phase.digits == countdown::blue;
    face.ink = normal ? hallLight : QColor(phase.digits.r, phase.digits.g, phase.digits.b);
    face.paper = phase.background == countdown::white
                     ? hallDark
                     : QColor(phase.background.r, phase.background.g, phase.background.b);
    if (moment.state == countdown::RunState::Idle) {
        face.ink = hallLight;
        face.paper = hallDark;
    }

    if (moment.state == countdown::RunState::Idle)
        face.status = QCoreApplication::translate("hall view", "Not started");
    else if (timeline.paused())
        //: %1 is the time of day the run was paused.
        face.status = QCoreApplication::translate("hall view", "Paused at %1").arg(timeOfDayText(timeline.pausedAt(), locale));
    else if (large.over)
        face.status = QCoreApplication::translate("hall view", "Time is up");
    else if (large.extraTime)
        face.status = QCoreApplication::translate("hall view", "Extra time");

    if (!timeline.started())
        return face;
    const QString started = QCoreApplication::translate("hall view", "Started %1").arg(timeOfDayText(timeline.startedAt(), locale));
    if (papers.size() == 1) {
        face.times = started + QCoreApplication::translate("hall view", " \u00b7 ") + finishesText(papers.front(), details, timeline, locale);
        return face;
    }
    face.times = started;
    for (const countdown::Paper& paper : papers) {
        const countdown::PaperStanding standing =
            countdown::paperStandingAt(paper, details.extraPercents, elapsed);
        const QString title = network_text::shown(QString::fromStdString(paper.title));
        const QString finishes = finishesText(paper, details, timeline, locale);
        //: A paper's row: its title, its finishes, where it stands.
        face.rows.append({QCoreApplication::translate("hall view", "%1 \u2014 %2 \u2014 %3").arg(title, finishes, standingText(standing, false)),
                          QCoreApplication::translate("hall view", "%1, %2, %3").arg(title, finishes, standingText(standing, true))});
    }
    return face;
}
