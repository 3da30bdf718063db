#pragma once

// What a window's engine does with a state of the exam office: the setting,
// a run by its end on this window's clock, or a pause by its time left. Pure
// arithmetic, so every case is a row of a table test.

#include "state_message.h"

namespace exam_link {

struct Adoption {
    enum class Kind { Setting, Run, Pause };
    Kind kind = Kind::Setting;
    int minutes = 0;         // Setting
    double endSeconds = 0;   // Run: UTC seconds on this window's clock
    double secondsLeft = 0;  // Pause
    friend bool operator==(const Adoption&, const Adoption&) = default;
};

// `offsetMs`: the office's clock minus this window's; `nowSeconds`: this
// window's clock. An ended exam is ended whatever either clock says.
inline Adoption adoptionFor(const ExamState& state, double offsetMs, double nowSeconds)
{
    switch (state.phase) {
    case ExamPhase::Running:
        return {Adoption::Kind::Run, state.minutes, (state.endsAtMs - offsetMs) / 1000.0, 0};
    case ExamPhase::Paused:
        return {Adoption::Kind::Pause, state.minutes, 0, state.msLeft / 1000.0};
    case ExamPhase::Ended:
        return {Adoption::Kind::Run, state.minutes, nowSeconds, 0};
    case ExamPhase::Set:
        break;
    }
    return {Adoption::Kind::Setting, state.minutes, 0, 0};
}

}  // namespace exam_link
