// The window's controls for each state of a run, as its own presses and a
// room's adoption of the office's state both show them.

#include "run_controls.h"

#include <gtest/gtest.h>

#include <string_view>

using countdown::Controls;
using countdown::controlsFor;
using countdown::RunState;

namespace {

// Checks controlsFor against a table covering four run states, each once unlocked and once locked.
// The single test walks the rows, asks for the controls of the row's state and lock, and compares
// the four flags and the pause caption.
struct Row {
    const char* name;
    RunState state;
    bool locked;
    bool start, pause, reset, setting;
    std::string_view caption;
};

// Locking clears start, pause and reset but leaves setting and the caption alone, so a locked
// Paused row still expects RESUME.
const Row rows[] = {
    {"set: START and the scroll bar", RunState::Idle, false, true, false, false, true, "PAUSE"},
    {"running: PAUSE and RESET", RunState::Running, false, false, true, true, false, "PAUSE"},
    {"paused: RESUME and RESET", RunState::Paused, false, false, true, true, false, "RESUME"},
    {"ended: RESET alone", RunState::Ended, false, false, false, true, false, "PAUSE"},
    {"a room's set: no press", RunState::Idle, true, false, false, false, true, "PAUSE"},
    {"a room's run: no press", RunState::Running, true, false, false, false, false, "PAUSE"},
    {"a room's pause: shown, no press", RunState::Paused, true, false, false, false, false, "RESUME"},
    {"a room's end: no press", RunState::Ended, true, false, false, false, false, "PAUSE"},
};

TEST(RunControlsTest, EachStateShowsItsControls)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Controls shown = controlsFor(row.state, row.locked);
        EXPECT_EQ(shown.start, row.start);
        EXPECT_EQ(shown.pause, row.pause);
        EXPECT_EQ(shown.reset, row.reset);
        EXPECT_EQ(shown.setting, row.setting);
        // The string_view makes this compare text; two char pointers would compare addresses.
        EXPECT_EQ(std::string_view(shown.pauseCaption), row.caption);
    }
}

}  // namespace
