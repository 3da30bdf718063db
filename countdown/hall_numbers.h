#pragma once

// The hall view's numbers at one moment: what the large digits show and in
// which colours, the status, each paper's standing and finishes, the start,
// the pause, and the finishes that have just passed. Worked out once per
// refresh from the exam's details, the run and its time line; the hall view
// only words and draws them.

#include <optional>
#include <vector>

#include "exam_details.h"

namespace countdown {

// The hall's own colours: light on dark where the window shows blue on white.
inline constexpr Rgb hallDark{0x12, 0x12, 0x12};
inline constexpr Rgb hallLight{0xf2, 0xf2, 0xf2};

// A step in exam time longer than this is a jump (a room joining late, the
// first reading after a RESET): the finishes it passes over ring nothing.
inline constexpr double longestRingingStep = 2.0;

enum class HallStatus { Counting, NotStarted, Paused, ExtraTime, TimeIsUp };

struct FinishTime {
    int percent = 0;          // 0: the standard finish
    int atSeconds = 0;        // exam seconds from START
    double wallSeconds = 0;   // UTC, moved on by every pause resumed so far
    friend bool operator==(const FinishTime&, const FinishTime&) = default;
};

struct PaperNumbers {
    Paper paper;
    PaperStanding standing;
    // The standard finish, then one per extra time in the details' order.
    std::vector<FinishTime> finishes;
    friend bool operator==(const PaperNumbers&, const PaperNumbers&) = default;
};

struct HallNumbers {
    LargeClock large;
    Rgb digits = hallLight;
    Rgb background = hallDark;
    HallStatus status = HallStatus::NotStarted;
    std::optional<double> startedAt;  // UTC seconds of START; none before it
    double pausedAt = 0;              // UTC seconds of PAUSE while the status is Paused
    std::vector<PaperNumbers> papers; // one untitled paper of the run's minutes when none are given
    // The finishes that ring at this moment, in time order, the run's own end
    // left out (it plays its own signal); several at one second ring once.
    std::vector<Finish> passed;
    // The exam seconds this moment reached, for the next moment's
    // `lastExamSeconds`; negative while idle, so nothing rings across a RESET.
    double examSeconds = -1;
    // The run's end is the exam's last finish: the run announces it itself.
    bool runEndIsLast = true;
};

// `timeline` has observed the run at `now`; `lastExamSeconds` is the previous
// moment's examSeconds (negative: none, nothing rings).
HallNumbers hallNumbersAt(const ExamDetails& details, int runMinutes, RunState state,
                          const ExamTimeline& timeline, double now, double lastExamSeconds);

}  // namespace countdown
