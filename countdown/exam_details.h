#pragma once

// The exam's details that a hall of candidates reads (title, centre, the
// papers sat together and the extra times granted) and the arithmetic of
// their finishes. Plain data and pure functions: the hall view only draws
// what these return.
//
// Exam seconds count from START and stand still while the run is paused, so
// every finish lies at a fixed number of exam seconds; a pause moves its time
// of day by the time lost.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "countdown.h"
#include "link_rules.h"

namespace countdown {

// The limits the details keep wherever they come from: the command line, the
// settings file, the details dialog and an office's message. They are the
// exam link's rules (link_rules.h), which the room page keeps too.
inline constexpr int maxDetailTextLength = link_rules::details::maxTextLength;
inline constexpr int minPaperMinutes = link_rules::details::minPaperMinutes;
inline constexpr int maxPaperMinutes = link_rules::details::maxPaperMinutes;
inline constexpr int maxPapers = link_rules::details::maxPapers;
inline constexpr int minExtraPercent = link_rules::details::minExtraPercent;
inline constexpr int maxExtraPercent = link_rules::details::maxExtraPercent;
inline constexpr int maxExtraTimes = link_rules::details::maxExtraTimes;

struct Paper {
    std::string title;
    int minutes = 0;
    friend bool operator==(const Paper&, const Paper&) = default;
};

struct ExamDetails {
    std::string title;
    std::string centre;
    std::vector<Paper> papers;       // none: the run of the minutes set is the one paper
    std::vector<int> extraPercents;  // each paper's extra-time finishes, e.g. 25 and 50
    bool empty() const { return title.empty() && centre.empty() && papers.empty() && extraPercents.empty(); }
    friend bool operator==(const ExamDetails&, const ExamDetails&) = default;
};

// A title, a centre or a paper's title in UTF-8: at most maxDetailTextLength
// characters, counted as a text field counts them (UTF-16 units, so a
// character beyond the basic plane counts twice), and no control characters,
// which would break the hall's one-line labels. Empty passes: a title or
// centre may be unset.
bool isDetailText(std::string_view utf8);
bool isPaperMinutes(int minutes);
bool isExtraPercent(int percent);

// What breaks the limits, for each reader to word in its own language.
enum class DetailsProblem {
    TooManyPapers,
    PaperWithoutTitle,
    PaperMinutes,       // outside minPaperMinutes to maxPaperMinutes
    Text,               // a title, centre or paper's title: too long or with control characters
    TooManyExtraTimes,
    ExtraPercent,       // outside minExtraPercent to maxExtraPercent
    ExtraTimeTwice,
};

// The first problem, or none when the details keep every limit. The papers'
// titles and lengths come first: a form with paper rows points there first.
std::optional<DetailsProblem> detailsProblem(const ExamDetails& details);

// The papers a run sits: those given, or one untitled paper of the run's minutes.
std::vector<Paper> papersOf(const ExamDetails& details, int runMinutes);

// The run's length when papers are given: the last standard finish, within
// what a run can be set to. Without papers, the minutes set.
int runMinutesFor(const ExamDetails& details, int minutesSet);

// A paper's length with `percent` extra time, in seconds, rounded up to the
// whole second: a candidate never gets less than granted.
int extraTimeSeconds(int minutes, int percent);

struct Finish {
    std::size_t paper = 0;
    int percent = 0;     // 0: the standard finish
    int atSeconds = 0;   // exam seconds from START
    friend bool operator==(const Finish&, const Finish&) = default;
};

// Every finish in time order; finishes at the same second keep the papers' order.
std::vector<Finish> finishesOf(const std::vector<Paper>& papers, const std::vector<int>& extraPercents);

int lastStandardFinish(const std::vector<Paper>& papers);
int lastFinish(const std::vector<Paper>& papers, const std::vector<int>& extraPercents);

// The whole seconds shown before a finish at `atSeconds`, as the run's clock
// counts them: a second is counted once it has wholly passed. Never below 0.
int secondsLeftShown(int atSeconds, double elapsed);

// What the large digits show: the time left to the last standard finish, and
// after it the time left to the last extra-time finish, labelled as such.
struct LargeClock {
    int secondsLeft = 0;
    bool extraTime = false;  // counting the extra time
    bool over = false;       // every finish has passed
    friend bool operator==(const LargeClock&, const LargeClock&) = default;
};
LargeClock largeClockAt(const std::vector<Paper>& papers, const std::vector<int>& extraPercents,
                        double elapsed);

// One paper's row: where it stands and the time left to its next finish.
enum class PaperStage { Writing, ExtraTime, Finished };
struct PaperStanding {
    PaperStage stage = PaperStage::Writing;
    int secondsLeft = 0;  // to the standard finish, or to the last extra-time finish
    friend bool operator==(const PaperStanding&, const PaperStanding&) = default;
};
PaperStanding paperStandingAt(const Paper& paper, const std::vector<int>& extraPercents,
                              double elapsed);

// The finishes in (from, to] exam seconds, in time order, leaving out those
// at `runEndSeconds`, whose end signal the run itself plays.
std::vector<Finish> finishesBetween(const std::vector<Finish>& finishes, double from, double to,
                                    int runEndSeconds);

// How many seconds of finishesBetween() ring: finishes at one second ring once.
int finishesPassed(const std::vector<Finish>& finishes, double from, double to,
                   int runEndSeconds);

// The exam's time line as the run shows it: where exam second 0 lies on the
// wall clock (moved on by every pause once the run resumes), when START was
// pressed, and the pause. Fed from the engine's state each time the view
// updates, so a room that takes the office's run over gets the same line.
class ExamTimeline {
public:
    // `secondsLeft` of a run of `runSeconds`, read at `now`.
    void observe(RunState state, double secondsLeft, int runSeconds, double now);

    bool started() const { return m_origin.has_value(); }
    bool paused() const { return m_pausedAt.has_value(); }
    double elapsed(double now) const;
    // Wall-clock seconds of a finish, with the pauses resumed so far.
    double finishWallSeconds(int atSeconds) const { return m_origin.value_or(0.0) + atSeconds; }
    double startedAt() const { return m_startedAt; }
    double pausedAt() const { return m_pausedAt.value_or(0.0); }

private:
    std::optional<double> m_origin;
    std::optional<double> m_pausedAt;
    double m_pausedElapsed = 0.0;
    double m_startedAt = 0.0;
};

}  // namespace countdown
