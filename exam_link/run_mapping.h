#pragma once

// The exam office's run as the state it publishes, and the line a window
// reports of what it shows. With adoption.h (a room's run from the state),
// the whole mapping between an office and its rooms, as pure functions.

#include <QString>
#include <algorithm>
#include <cmath>

#include "countdown.h"
#include "state_message.h"

namespace exam_link {

inline ExamPhase phaseOf(countdown::RunState state)
{
    switch (state) {
    case countdown::RunState::Running: return ExamPhase::Running;
    case countdown::RunState::Paused: return ExamPhase::Paused;
    case countdown::RunState::Ended: return ExamPhase::Ended;
    case countdown::RunState::Idle: break;
    }
    return ExamPhase::Set;
}

// What an office's engine stands at, in the engine's own terms.
struct OfficeRun {
    countdown::RunState state = countdown::RunState::Idle;
    int minutes = 30;           // the setting
    double endSeconds = 0;      // UTC seconds the run reaches zero (running)
    double secondsLeft = 0;     // with its fraction (paused)
    countdown::ExamDetails details;
    int shownSeconds = 0;       // the second the office's clock shows
};

// The state an office publishes for its run: a run by its end, a pause by
// its time left, to the millisecond. A pause's time left stays within the
// second the office shows, which is what a room then shows: rounded to the
// millisecond, 0.9996 s into a second would read as the next.
inline ExamState stateOfRun(const OfficeRun& run)
{
    ExamState state;
    state.minutes = run.minutes;
    state.phase = phaseOf(run.state);
    if (state.phase == ExamPhase::Running)
        state.endsAtMs = std::llround(run.endSeconds * 1000.0);
    if (state.phase == ExamPhase::Paused) {
        const qint64 shownMs = qint64(run.shownSeconds) * 1000;
        state.msLeft = std::clamp(qint64(std::llround(run.secondsLeft * 1000.0)),
                                  std::max<qint64>(shownMs - 999, 1), std::max<qint64>(shownMs, 1));
    }
    state.details = run.details;
    return state;
}

// "00:29:59 running": the clock's digits and the phase, as a window reports
// what it shows to the office's Rooms window and to the shown log.
inline QString shownText(const countdown::State& shown, countdown::RunState state)
{
    return QStringLiteral("%1:%2:%3 %4")
        .arg(shown.HH, 2, 10, QLatin1Char('0'))
        .arg(shown.MM, 2, 10, QLatin1Char('0'))
        .arg(shown.SS, 2, 10, QLatin1Char('0'))
        .arg(phaseName(phaseOf(state)));
}

}  // namespace exam_link
