#pragma once

// What the window's controls show for each state of a run: the same after a
// press of the window's own buttons and after a room takes the office's
// state, so the two can never disagree.

#include "countdown.h"

namespace countdown {

inline constexpr char pauseCaption[] = "PAUSE";
inline constexpr char resumeCaption[] = "RESUME";

struct Controls {
    bool start = false;
    bool pause = false;
    bool reset = false;
    bool setting = false;  // the minutes scroll bar is shown
    const char* pauseCaption = countdown::pauseCaption;
    friend bool operator==(const Controls&, const Controls&) = default;
};

// `locked`: a room's controls, which only the exam office drives; they show
// the state but take no press.
constexpr Controls controlsFor(RunState state, bool locked)
{
    const bool live = !locked;
    switch (state) {
    case RunState::Idle: return {live, false, false, true, pauseCaption};
    case RunState::Running: return {false, live, live, false, pauseCaption};
    case RunState::Paused: return {false, live, live, false, resumeCaption};
    case RunState::Ended: return {false, false, live, false, pauseCaption};
    }
    return {};
}

}  // namespace countdown
