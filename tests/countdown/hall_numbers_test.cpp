// The hall view's numbers at a moment, without a screen: the engine's
// readings fed to a time line as the window feeds them, and what the hall
// then shows, tells apart and rings.

#include "hall_numbers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace countdown {

// Readable failures.
void PrintTo(Rgb rgb, std::ostream* out)
{
    *out << "rgb(" << int(rgb.r) << ", " << int(rgb.g) << ", " << int(rgb.b) << ")";
}
// These overloads stand in the namespace of their types, where GoogleTest looks for them; without
// them a failure would print a struct as bytes.
void PrintTo(const LargeClock& large, std::ostream* out)
{
    *out << large.secondsLeft << " s" << (large.extraTime ? " extra time" : "")
         << (large.over ? " over" : "");
}
void PrintTo(const Finish& finish, std::ostream* out)
{
    *out << "paper " << finish.paper << " +" << finish.percent << " % at " << finish.atSeconds;
}
// The wall time is cast to a whole number because a stream would by default print a double of this
// size as 1.8e+09, and finishes minutes apart would look the same.
void PrintTo(const FinishTime& finish, std::ostream* out)
{
    *out << "+" << finish.percent << " % at " << finish.atSeconds << " (wall "
         << static_cast<long long>(finish.wallSeconds) << ")";
}

}  // namespace countdown

using namespace countdown;

namespace {

// Where real clocks are, so the rounding is the real one.
constexpr double start = 1.8e9;

const std::vector<Paper> twoPapers{{"Mathematics", 90}, {"Physics", 105}};
// With no papers the run's own minutes count as one untitled paper.
const ExamDetails none;
// Finishes at 5400, 6300, 6750 and 7875 s; the run of 105 minutes ends at the second of them.
const ExamDetails twoWithQuarter{"Finals", "Centre 12", twoPapers, {25}};

// The engine as the window reads it: its state and the exam seconds it has
// counted, `at` wall seconds after START.
struct Reading {
    RunState state;
    // Kept apart from the wall time because a pause stretches one and not the other: after 420 s
    // of pause, 1000 counted seconds stand beside 1420.
    double counted;
    double at;
};

// Replays the readings in order, since the time line keeps what it learned from earlier ones, such
// as the start and the pauses. It takes seconds left, so counted is turned round: 1000 s into 105
// minutes is 5300 s left.
ExamTimeline timelineOf(const std::vector<Reading>& readings, int runMinutes)
{
    ExamTimeline line;
    for (const Reading& reading : readings)
        line.observe(reading.state, runMinutes * 60 - reading.counted, runMinutes * 60,
                     start + reading.at);
    return line;
}

// The state is that of the last reading, so readings must not be empty. nowAt may lie after that
// reading, and the time line then carries on to it. A lastExamSeconds of -1 stands for no earlier
// moment, from which nothing rings.
HallNumbers numbersAt(const ExamDetails& details, int runMinutes,
                      const std::vector<Reading>& readings, double nowAt, double lastExamSeconds = -1)
{
    const ExamTimeline line = timelineOf(readings, runMinutes);
    return hallNumbersAt(details, runMinutes, readings.back().state, line, start + nowAt,
                         lastExamSeconds);
}

// A run of `runMinutes` started at 0 and running until `at`.
std::vector<Reading> runningTo(double at)
{
    // The reading at 0 fixes the start; the second has counted as much as the wall clock has
    // moved, so no finish is shifted.
    return {{RunState::Running, 0, 0}, {RunState::Running, at, at}};
}

// Run to its end at `runSeconds`; the extra time goes on on the wall clock.
// Halves and quarters of a second keep the wall seconds exact.
std::vector<Reading> endedAt(int runSeconds)
{
    // The end is reported a quarter of a second late, after a last running reading half a second
    // before it. The finishes must stay where they were in spite of that delay.
    return {{RunState::Running, 0, 0},
            {RunState::Running, runSeconds - 0.5, runSeconds - 0.5},
            {RunState::Ended, double(runSeconds), runSeconds + 0.25}};
}

TEST(HallNumbers, TheLargeClockItsColoursAndTheStatus)
{
    struct Row {
        const char* name;
        ExamDetails details;
        int runMinutes;
        std::vector<Reading> readings;
        double nowAt;
        LargeClock large;
        Rgb digits;
        Rgb background;
        HallStatus status;
    };
    // The digits are the finish counted to, less the whole seconds elapsed: 7875 - 6600 = 1275 in
    // extra time, and 6300 - 1000 = 5300 while paused, although the wall clock is at 1400. The
    // idle rows show 600 s, which in a running count would already be red.
    const Row rows[] = {
        {"one paper, 10 minutes in: light on dark", none, 60, runningTo(600), 600.5,
         {3000, false, false}, hallLight, hallDark, HallStatus::Counting},
        {"15 minutes left: the run's red on the hall's dark", none, 60, runningTo(2700), 2700.2,
         {900, false, false}, red, hallDark, HallStatus::Counting},
        {"5 minutes left: yellow on red", none, 60, runningTo(3300), 3300.2,
         {300, false, false}, yellow, red, HallStatus::Counting},
        {"several papers: the longest counts", twoWithQuarter, 105, runningTo(5400.5), 5400.5,
         {900, false, false}, red, hallDark, HallStatus::Counting},
        {"extra time: to its last finish, in the normal colours", twoWithQuarter, 105,
         endedAt(6300), 6600.5, {1275, true, false}, hallLight, hallDark, HallStatus::ExtraTime},
        {"paused: the digits stand still", twoWithQuarter, 105,
         {{RunState::Running, 0, 0}, {RunState::Paused, 1000, 1000}}, 1400,
         {5300, false, false}, hallLight, hallDark, HallStatus::Paused},
        {"over: every finish passed", twoWithQuarter, 105, endedAt(6300), 7875,
         {0, false, true}, yellow, red, HallStatus::TimeIsUp},
        {"over without extra time at the run's end", none, 30, endedAt(1800), 1800.5,
         {0, false, true}, yellow, red, HallStatus::TimeIsUp},
        {"idle with 10 minutes set: the hall's own colours, not the warning's", none, 10,
         {{RunState::Idle, 0, -5}}, -5, {600, false, false}, hallLight, hallDark,
         HallStatus::NotStarted},
        {"reset after a run: idle again", none, 10,
         {{RunState::Running, 0, 0}, {RunState::Running, 590, 590}, {RunState::Idle, 0, 591}}, 592,
         {600, false, false}, hallLight, hallDark, HallStatus::NotStarted},
    };
    for (const Row& row : rows) {
        const HallNumbers numbers = numbersAt(row.details, row.runMinutes, row.readings, row.nowAt);
        EXPECT_EQ(numbers.large, row.large) << row.name;
        EXPECT_EQ(numbers.digits, row.digits) << row.name;
        EXPECT_EQ(numbers.background, row.background) << row.name;
        EXPECT_EQ(numbers.status, row.status) << row.name;
    }
}

TEST(HallNumbers, EachPapersStandingAndFinishes)
{
    // Extra times in the order the details give them, not sorted.
    const ExamDetails twoWithTwo{"", "", twoPapers, {50, 25}};
    // The last paused reading is at 1419 and the running one at 1420, both with 1000 s counted.
    // The pause is settled by the second of them, so the shift is 420 s and not 419.
    const std::vector<Reading> pausedFor419{{RunState::Running, 0, 0},
                                            {RunState::Paused, 1000, 1000},
                                            {RunState::Paused, 1000, 1419}};
    std::vector<Reading> resumed = pausedFor419;
    resumed.push_back({RunState::Running, 1000, 1420});
    struct Row {
        const char* name;
        ExamDetails details;
        int runMinutes;
        std::vector<Reading> readings;
        double nowAt;
        std::vector<PaperNumbers> papers;
        // In wall seconds, not relative to START; 0 when the run is not paused.
        double pausedAt;
    };
    // In extra time a paper counts to its longest extra time, not to its next finish: at 6300 s
    // the first has 8100 - 6300 = 1800 s left, though its 25 % finish comes at 6750 s. The
    // standard finish is listed first, then 50 and 25 as the details give them.
    const Row rows[] = {
        {"one paper: the run's minutes, untitled", none, 45, runningTo(60), 60.5,
         {{{"", 45}, {PaperStage::Writing, 2640}, {{0, 2700, start + 2700}}}}, 0},
        {"several papers: each its standing, its standard finish, then each extra time",
         twoWithTwo, 105, endedAt(6300), 6300.5,
         {{twoPapers[0], {PaperStage::ExtraTime, 1800},
           {{0, 5400, start + 5400}, {50, 8100, start + 8100}, {25, 6750, start + 6750}}},
          {twoPapers[1], {PaperStage::ExtraTime, 3150},
           {{0, 6300, start + 6300}, {50, 9450, start + 9450}, {25, 7875, start + 7875}}}},
         0},
        {"paused: the finishes wait for RESUME to move", twoWithTwo, 105, pausedFor419, 1419.5,
         {{twoPapers[0], {PaperStage::Writing, 4400},
           {{0, 5400, start + 5400}, {50, 8100, start + 8100}, {25, 6750, start + 6750}}},
          {twoPapers[1], {PaperStage::Writing, 5300},
           {{0, 6300, start + 6300}, {50, 9450, start + 9450}, {25, 7875, start + 7875}}}},
         start + 1000},
        {"resumed 420 s after PAUSE: every finish 420 s later", twoWithTwo, 105, resumed, 1430.5,
         {{twoPapers[0], {PaperStage::Writing, 4390},
           {{0, 5400, start + 5820}, {50, 8100, start + 8520}, {25, 6750, start + 7170}}},
          {twoPapers[1], {PaperStage::Writing, 5290},
           {{0, 6300, start + 6720}, {50, 9450, start + 9870}, {25, 7875, start + 8295}}}},
         0},
    };
    for (const Row& row : rows) {
        const HallNumbers numbers = numbersAt(row.details, row.runMinutes, row.readings, row.nowAt);
        // The loop indexes both lists, so a wrong size must end the test before it.
        ASSERT_EQ(numbers.papers.size(), row.papers.size()) << row.name;
        for (std::size_t i = 0; i < row.papers.size(); ++i) {
            const PaperNumbers& got = numbers.papers[i];
            const PaperNumbers& want = row.papers[i];
            EXPECT_EQ(got.paper, want.paper) << row.name << ", paper " << i;
            EXPECT_EQ(got.standing.stage, want.standing.stage) << row.name << ", paper " << i;
            EXPECT_EQ(got.standing.secondsLeft, want.standing.secondsLeft) << row.name << ", paper " << i;
            EXPECT_EQ(got.finishes, want.finishes) << row.name << ", paper " << i;
        }
        EXPECT_EQ(numbers.startedAt, std::optional<double>(start)) << row.name << ": START stays";
        EXPECT_EQ(numbers.pausedAt, row.pausedAt) << row.name;
    }
}

TEST(HallNumbers, BeforeStartNoStartIsShown)
{
    const HallNumbers numbers = numbersAt(twoWithQuarter, 105, {{RunState::Idle, 0, -5}}, -5);
    EXPECT_FALSE(numbers.startedAt.has_value());
    // The same -1 means no earlier moment to numbersAt, so this result can be handed on as it
    // stands.
    EXPECT_EQ(numbers.examSeconds, -1) << "nothing rings from a moment before START";
    ASSERT_EQ(numbers.papers.size(), 2u);
    EXPECT_EQ(numbers.papers[1].standing, (PaperStanding{PaperStage::Writing, 6300}));
}

TEST(HallNumbers, TheFinishesThatRing)
{
    // Two papers of 30 minutes with half as much again: both extra-time
    // finishes at 2700 s; the run ends at 1800 s with its own signal.
    const ExamDetails twins{"", "", {{"Art", 30}, {"Music", 30}}, {50}};
    struct Row {
        const char* name;
        ExamDetails details;
        int runMinutes;
        std::vector<Reading> readings;
        double nowAt;
        // Exam seconds at the moment before. A finish after this and up to now is passed, but a
        // step of three seconds counts as a jump and passes nothing, as does a step backwards.
        double last;
        std::vector<Finish> passed;
    };
    // The twins finish their extra time together at 1800 * 1.5 = 2700 s, and both entries are
    // listed. The RESET row steps over 5400 s as well, but the run is idle by then, so its list is
    // empty.
    const Row rows[] = {
        {"the poll over the first paper's finish rings it", twoWithQuarter, 105,
         runningTo(5400.01), 5400.01, 5399.99, {{0, 0, 5400}}},
        {"the next poll rings nothing again", twoWithQuarter, 105, runningTo(5400.02), 5400.02,
         5400.01, {}},
        {"a refresh each second rings the same", twoWithQuarter, 105, runningTo(5400.3), 5400.3,
         5399.3, {{0, 0, 5400}}},
        {"the run's own end is left to the run", twoWithQuarter, 105, endedAt(6300), 6300.2,
         6299.5, {}},
        {"an extra-time finish on the wall clock after the run's end", twoWithQuarter, 105,
         endedAt(6300), 6750.4, 6749.6, {{0, 25, 6750}}},
        {"two papers at one second: both named", twins, 30, endedAt(1800), 2700.1, 2699.9,
         {{0, 50, 2700}, {1, 50, 2700}}},
        {"a step of exactly two seconds still rings", twoWithQuarter, 105, runningTo(5400.5),
         5400.5, 5398.5, {{0, 0, 5400}}},
        {"a jump of three seconds rings nothing", twoWithQuarter, 105, runningTo(5401), 5401,
         5398, {}},
        {"the first reading rings nothing", twoWithQuarter, 105, runningTo(5400.5), 5400.5, -1, {}},
        {"a clock set back rings nothing", twoWithQuarter, 105, runningTo(5399.9), 5399.9, 5400.5,
         {}},
        {"RESET just after a finish rings nothing", twoWithQuarter, 105,
         {{RunState::Running, 0, 0}, {RunState::Idle, 0, 5400.2}}, 5400.2, 5399.9, {}},
    };
    for (const Row& row : rows) {
        const HallNumbers numbers =
            numbersAt(row.details, row.runMinutes, row.readings, row.nowAt, row.last);
        EXPECT_EQ(numbers.passed, row.passed) << row.name;
    }
}

TEST(HallNumbers, EachMomentGivesTheNextItsStart)
{
    // The first result's examSeconds becomes the start of the second step, as a caller has to pass
    // it on. The step from 5399.5 to 5400.25 crosses the finish at 5400. Halves and quarters are
    // exact even beside 1.8e9, so the equality below holds without a tolerance.
    const HallNumbers before = numbersAt(twoWithQuarter, 105, runningTo(5399.5), 5399.5);
    EXPECT_EQ(before.examSeconds, 5399.5);
    const HallNumbers after =
        numbersAt(twoWithQuarter, 105, runningTo(5400.25), 5400.25, before.examSeconds);
    EXPECT_EQ(after.passed, (std::vector<Finish>{{0, 0, 5400}}));
}

TEST(HallNumbers, TheRunsEndIsTheLastFinishOnlyWithoutLaterOnes)
{
    const std::vector<Reading> idle{{RunState::Idle, 0, 0}};
    // The flag compares the run's end with the latest finish of the papers. Thirty minutes without
    // papers and 105 minutes without extra time end together with it; with 25 % more the last
    // finish is at 7875 s, after the run's 6300 s. An idle reading is enough, since this depends
    // on the details and the run's length.
    EXPECT_TRUE(numbersAt(none, 30, idle, 0).runEndIsLast);
    EXPECT_TRUE(numbersAt({"", "", twoPapers, {}}, 105, idle, 0).runEndIsLast);
    EXPECT_FALSE(numbersAt(twoWithQuarter, 105, idle, 0).runEndIsLast);
    EXPECT_FALSE(numbersAt({"", "", {{"Long", 240}}, {}}, 180, idle, 0).runEndIsLast)
        << "a paper longer than any run finishes after the run's end";
}

}  // namespace
