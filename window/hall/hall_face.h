#pragma once

// Everything the hall view writes, as texts and colours, from the exam's
// details and its time line at one moment: computed here, never in a paint
// event, so the view only puts each text where it goes, and tests read the
// texts without a screen.

#include <QColor>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "exam_details.h"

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

struct HallMoment {
    const countdown::ExamDetails* details = nullptr;
    int runMinutes = 0;
    countdown::RunState state = countdown::RunState::Idle;
    const countdown::ExamTimeline* timeline = nullptr;
    double now = 0;  // UTC seconds on the run's clock
};

HallFace hallFaceAt(const HallMoment& moment, const QLocale& locale);

// "1:44:59" from one hour on, "44:59" below it.
QString hallClockText(int seconds);

// A time of day to the second in `locale`'s format, on this computer's time zone.
QString timeOfDayText(double utcSeconds, const QLocale& locale);

// The hall's colours: light on dark, the run's phase colours where it has them.
inline const QColor hallDark{0x12, 0x12, 0x12};
inline const QColor hallLight{0xf2, 0xf2, 0xf2};
