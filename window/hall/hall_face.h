#pragma once

// Everything the hall view writes, as texts and colours, from the hall's
// numbers at one moment (hall_numbers.h): worded here, never in a paint
// event, so the view only puts each text where it goes, and tests read the
// texts without a screen.

#include <QColor>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "hall_numbers.h"

struct HallRow {
    QString text;        // as drawn: the paper, its finishes, the time left
    QString spokenName;  // for screen readers: the same, the time left in words
};

struct HallFace {
    QString centre;
    QString title;
    QString date;
    QString timeOfDay;
    QString status;   // "Paused at …", "Extra time", "Time is up"; empty while counting
    QString digits;   // the large digits
    QString spokenDigits;
    QColor ink;       // of the large digits
    QColor paper;     // behind them
    QString times;    // the start and the finishes of a single paper
    QList<HallRow> rows;  // one per paper when there are several
};

// `details` for the centre and the title; `now` (UTC seconds on the run's
// clock) for the date and the time of day.
HallFace hallFaceOf(const countdown::HallNumbers& numbers, const countdown::ExamDetails& details,
                    double now, const QLocale& locale);

// "1:44:59" from one hour on, "44:59" below it.
QString hallClockText(int seconds);

// A time of day to the second in `locale`'s format, on this computer's time zone.
QString timeOfDayText(double utcSeconds, const QLocale& locale);

inline QColor colourOf(countdown::Rgb rgb)
{
    return {rgb.r, rgb.g, rgb.b};
}

inline const QColor hallDark = colourOf(countdown::hallDark);
inline const QColor hallLight = colourOf(countdown::hallLight);
