// The exam's papers, extra times and finishes as the hall view shows them:
// tables of exam seconds, and the time line fed as the engine's state moves.

#include "exam_details.h"

#include <gtest/gtest.h>

#include "minutes.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace countdown {

// GoogleTest finds this overload because it stands in the enum's own namespace; a failure in the
// table of limits then shows the problem's number.
void PrintTo(DetailsProblem problem, std::ostream* out)
{
    *out << "DetailsProblem " << static_cast<int>(problem);
}

}  // namespace countdown

using namespace countdown;

namespace {

// The standard finishes are at 5400 s and 6300 s, and with the 25 % below at 6750 s and 7875 s.
// Many numbers in the tables are differences from these four.
const std::vector<Paper> twoPapers{{"Mathematics", 90}, {"Physics", 105}};
const std::vector<int> quarter{25};

// The result is the whole writing time, not just the addition: 90 minutes are 5400 s, a quarter of
// that is 1350 s, together 6750 s.
TEST(ExamDetails, ExtraTimeIsRoundedUpToTheWholeSecond)
{
    struct Row {
        const char* name;
        int minutes;
        int percent;
        int seconds;
    };
    const Row rows[] = {
        {"90 minutes + 25 %: 112 min 30 s", 90, 25, 6750},
        {"105 minutes + 25 %: 131 min 15 s", 105, 25, 7875},
        {"60 minutes + 50 %", 60, 50, 5400},
        {"1 minute + 1 %: 60.6 s gives 61", 1, 1, 61},
        {"7 minutes + 33 %: 558.6 s gives 559", 7, 33, 559},
        {"300 minutes + 200 %", 300, 200, 54000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(extraTimeSeconds(row.minutes, row.percent), row.seconds) << row.name;
}

TEST(ExamDetails, WithoutPapersTheRunIsThePaper)
{
    const ExamDetails none;
    // Without papers the run's minutes become one untitled paper, so the readers of the list need
    // no separate case.
    EXPECT_EQ(papersOf(none, 45), (std::vector<Paper>{{"", 45}}));
    EXPECT_EQ(runMinutesFor(none, 45), 45);

    const ExamDetails two{"Finals", "Centre 12", twoPapers, quarter};
    // Once papers are given, the 45 no longer counts. The run takes the longest paper's 105
    // minutes, without its extra 25 %.
    EXPECT_EQ(papersOf(two, 45), twoPapers);
    EXPECT_EQ(runMinutesFor(two, 45), 105) << "the run ends at the last standard finish";
    const ExamDetails long_{"", "", {{"Long", 240}}, {}};
    EXPECT_EQ(runMinutesFor(long_, 45), maxMinutes) << "a run is never set past its range";
}

// One table for every reader of the details: the command line, the dialog
// and an office's message all ask detailsProblem() or its parts.
TEST(ExamDetails, TheLimitsEveryReaderKeeps)
{
    std::string wide;  // 80 characters of three bytes each
    for (int i = 0; i < maxDetailTextLength; ++i)
        wide += "\u8003";
    std::string astral;  // 40 characters of two UTF-16 units each: 80 units
    for (int i = 0; i < maxDetailTextLength / 2; ++i)
        astral += "\U0001F4DA";
    const std::vector<Paper> sixPapers(maxPapers, Paper{wide, maxPaperMinutes});
    struct Row {
        const char* name;
        ExamDetails details;
        std::optional<DetailsProblem> problem;
    };
    // Several limits are tried on both sides, such as 80 and 81 characters. The row with a bad
    // title and a paper of 0 minutes has two faults and so fixes the order of the checks: papers
    // come before the title.
    const Row rows[] = {
        {"nothing set", {}, std::nullopt},
        {"no title or centre: unset, not wrong", {"", "", twoPapers, quarter}, std::nullopt},
        {"the most: six papers, 80 wide characters, four extra times",
         {wide, wide, sixPapers, {1, 25, 50, 200}}, std::nullopt},
        {"80 units of characters beyond the basic plane", {astral, "", {}, {}}, std::nullopt},
        {"81 characters", {std::string(81, 'x'), "", {}, {}}, DetailsProblem::Text},
        {"one more character beyond the basic plane: 82 units",
         {astral + "\U0001F4DA", "", {}, {}}, DetailsProblem::Text},
        {"a tab in the centre", {"Finals", "Hall\t2", {}, {}}, DetailsProblem::Text},
        {"DEL in a paper's title", {"", "", {{"Maths\x7f", 90}}, {}}, DetailsProblem::Text},
        {"a wide paper title one too long", {"", "", {{wide + "x", 90}}, {}}, DetailsProblem::Text},
        {"seven papers", {"", "", std::vector<Paper>(maxPapers + 1, Paper{"A", 30}), {}},
         DetailsProblem::TooManyPapers},
        {"a paper without a title", {"", "", {{"Maths", 90}, {"", 90}}, {}},
         DetailsProblem::PaperWithoutTitle},
        {"a paper of 0 minutes", {"", "", {{"Maths", 0}}, {}}, DetailsProblem::PaperMinutes},
        {"a paper of 301 minutes", {"", "", {{"Maths", 301}}, {}}, DetailsProblem::PaperMinutes},
        {"a paper's problem comes before a title's",
         {"Bad\ttitle", "", {{"Maths", 0}}, {}}, DetailsProblem::PaperMinutes},
        {"five extra times", {"", "", {}, {10, 20, 30, 40, 50}}, DetailsProblem::TooManyExtraTimes},
        {"0 %", {"", "", {}, {0}}, DetailsProblem::ExtraPercent},
        {"201 %", {"", "", {}, {25, 201}}, DetailsProblem::ExtraPercent},
        {"25 % twice", {"", "", {}, {25, 50, 25}}, DetailsProblem::ExtraTimeTwice},
    };
    for (const Row& row : rows)
        EXPECT_EQ(detailsProblem(row.details), row.problem) << row.name;
}

TEST(ExamDetails, FinishesInTimeOrder)
{
    const std::vector<Finish> sorted = finishesOf(twoPapers, {25, 50});
    // Two papers with a standard finish and two extra times make 2 * 3. The order mixes the
    // papers: 105 minutes + 25 % (7875 s) comes before 90 minutes + 50 % (8100 s).
    ASSERT_EQ(sorted.size(), 6u);
    const int order[] = {5400, 6300, 6750, 7875, 8100, 9450};
    for (std::size_t i = 0; i < sorted.size(); ++i)
        EXPECT_EQ(sorted[i].atSeconds, order[i]) << "finish " << i;
    EXPECT_EQ(sorted[2], (Finish{0, 25, 6750}));
    EXPECT_EQ(sorted[3], (Finish{1, 25, 7875}));
    EXPECT_EQ(lastStandardFinish(twoPapers), 6300);
    EXPECT_EQ(lastFinish(twoPapers, {25, 50}), 9450);
    EXPECT_EQ(lastFinish(twoPapers, {}), 6300);
    // Same length, same second: the papers keep their order.
    const std::vector<Finish> same = finishesOf({{"A", 30}, {"B", 30}}, {});
    // Both papers finish at 1800 s, so the time cannot decide the order. A sort that does not keep
    // equal entries in place could swap them.
    EXPECT_EQ(same[0].paper, 0u);
    EXPECT_EQ(same[1].paper, 1u);
}

TEST(ExamDetails, LargeDigitsAcrossTheStandardAndTheExtraTime)
{
    struct Row {
        const char* name;
        // Elapsed time is cut to whole seconds before it is taken off: at 7874.2 s the clock shows
        // 7875 - 7874 = 1. A finish's own second belongs to what follows, so at 6300.0 the digits
        // jump up to 7875 - 6300 = 1575.
        double elapsed;
        LargeClock shown;
    };
    // 90 and 105 minutes, 25 %: standard until 6300 s, extra time until 7875 s.
    const Row rows[] = {
        {"at START: the longest paper", 0.0, {6300, false, false}},
        {"a fraction in: the second not yet counted", 0.999, {6300, false, false}},
        {"one second in", 1.0, {6299, false, false}},
        {"the first paper's finish changes nothing here", 5400.5, {900, false, false}},
        {"last standard second", 6299.0, {1, false, false}},
        {"the standard finish: extra time counts on", 6300.0, {1575, true, false}},
        {"extra time, last second", 7874.2, {1, true, false}},
        {"every finish passed", 7875.0, {0, false, true}},
        {"long after", 20000.0, {0, false, true}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(largeClockAt(twoPapers, quarter, row.elapsed), row.shown) << row.name;

    EXPECT_EQ(largeClockAt(twoPapers, {}, 6300.0), (LargeClock{0, false, true}))
        << "without extra time the standard finish is the end";
}

TEST(ExamDetails, EachPapersRow)
{
    struct Row {
        const char* name;
        std::size_t paper;
        double elapsed;
        PaperStanding standing;
    };
    // A paper's stage depends on its own finishes alone: at 5400 s the first has 6750 - 5400 =
    // 1350 s of extra time while the second still has 900 s of standard time.
    const Row rows[] = {
        {"90 minutes at START", 0, 0.0, {PaperStage::Writing, 5400}},
        {"90 minutes, last second", 0, 5399.5, {PaperStage::Writing, 1}},
        {"90 minutes finished: its extra time", 0, 5400.0, {PaperStage::ExtraTime, 1350}},
        {"90 minutes + 25 % over", 0, 6750.0, {PaperStage::Finished, 0}},
        {"105 minutes writing while 90 is in extra time", 1, 5400.0, {PaperStage::Writing, 900}},
        {"105 minutes in extra time", 1, 6300.0, {PaperStage::ExtraTime, 1575}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(paperStandingAt(twoPapers[row.paper], quarter, row.elapsed), row.standing) << row.name;
    EXPECT_EQ(paperStandingAt(twoPapers[0], {}, 5400.0), (PaperStanding{PaperStage::Finished, 0}));
}

TEST(ExamDetails, EachFinishBesideTheRunsEndRingsOnce)
{
    // The run ends at 6300 s, with its own end signal.
    const std::vector<Finish> finishes = finishesOf(twoPapers, quarter);
    // A finish counts when it lies after from and not after to. Successive polls share an end
    // point, and this rule keeps a finish on that point from ringing twice or not at all.
    struct Row {
        const char* name;
        double from;
        double to;
        int rings;
    };
    const Row rows[] = {
        {"a poll before the first finish", 5398.0, 5399.99, 0},
        {"the first paper's finish", 5399.99, 5400.0, 1},
        {"the poll after it rings nothing again", 5400.0, 5400.01, 0},
        {"the run's own end is not rung again", 6299.99, 6300.0, 0},
        {"the first paper's extra time", 6749.0, 6750.5, 1},
        {"the second paper's extra time", 7874.99, 7875.0, 1},
        {"a whole exam in one step", 0.0, 8000.0, 3},
    };
    // The last argument is the run's end, which is left out. The step from 0 to 8000 s passes four
    // finishes and so rings three times: at 5400, 6750 and 7875 s.
    for (const Row& row : rows)
        EXPECT_EQ(finishesPassed(finishes, row.from, row.to, 6300), row.rings) << row.name;
    // With 0 as the run's end nothing is left out, and the two finishes at 1800 s still make one
    // ring.
    EXPECT_EQ(finishesPassed(finishesOf({{"A", 30}, {"B", 30}}, {}), 0.0, 2000.0, 0), 1)
        << "two papers finishing at one second ring once";
}

// The engine's readings as the office presses START, PAUSE for 7 minutes and RESUME.
TEST(ExamDetails, APauseMovesEveryFinishByTheTimeLost)
{
    const double start = 1.8e9;
    const int run = 6300;
    ExamTimeline line;
    // The arguments are the state, the run's seconds left, its length and the wall clock. Exam
    // time follows from the length minus the seconds left; an idle reading starts nothing.
    line.observe(RunState::Idle, run, run, start - 5);
    EXPECT_FALSE(line.started());

    line.observe(RunState::Running, run, run, start);
    line.observe(RunState::Running, run - 600.25, run, start + 600.25);
    EXPECT_DOUBLE_EQ(line.startedAt(), start);
    EXPECT_DOUBLE_EQ(line.finishWallSeconds(5400), start + 5400);
    EXPECT_DOUBLE_EQ(line.elapsed(start + 700), 700);

    // Paused 1000 s in; the run's time left stands still.
    line.observe(RunState::Paused, run - 1000, run, start + 1000);
    line.observe(RunState::Paused, run - 1000, run, start + 1000 + 419);
    EXPECT_TRUE(line.paused());
    EXPECT_DOUBLE_EQ(line.pausedAt(), start + 1000);
    EXPECT_DOUBLE_EQ(line.elapsed(start + 1300), 1000) << "exam time stands still";
    EXPECT_DOUBLE_EQ(line.finishWallSeconds(5400), start + 5400) << "moved only on RESUME";

    // RESUME 7 minutes after PAUSE: the engine's end moved by 420 s.
    line.observe(RunState::Running, run - 1000, run, start + 1420);
    EXPECT_FALSE(line.paused());
    // Exam time is still 1000 s at wall second 1420, and that difference of 420 s moves the
    // finishes, also those after the run's end.
    for (const int at : {5400, 6300, 6750, 7875})
        EXPECT_DOUBLE_EQ(line.finishWallSeconds(at), start + at + 420) << at;
    EXPECT_DOUBLE_EQ(line.startedAt(), start) << "START stays when it was pressed";

    // The run's end: the extra time goes on from the run's end on the wall clock.
    line.observe(RunState::Running, 0.004, run, start + 420 + run - 0.004);
    // The end is seen 0.01 s late with 0 s left. That delay must not pass for a pause: the shift
    // stays 420 s, so 7000 s of exam time are reached at start + 7420.
    line.observe(RunState::Ended, 0.0, run, start + 420 + run + 0.01);
    EXPECT_DOUBLE_EQ(line.elapsed(start + 420 + 7000), 7000);

    line.observe(RunState::Idle, run, run, start + 9000);
    EXPECT_FALSE(line.started()) << "RESET clears the line";
    EXPECT_DOUBLE_EQ(line.elapsed(start + 9000), 0);
}

TEST(ExamDetails, ARoomJoiningAPausedRunTakesItsExamTime)
{
    ExamTimeline line;
    // No start was seen, so it is worked out from the reading: 2365.5 s left of 3600 mean 1234.5 s
    // of exam time, and the finish lies 2365.5 s after this moment.
    line.observe(RunState::Paused, 3600 - 1234.5, 3600, 1.8e9);
    EXPECT_TRUE(line.paused());
    EXPECT_DOUBLE_EQ(line.elapsed(1.8e9 + 50), 1234.5);
    EXPECT_DOUBLE_EQ(line.finishWallSeconds(3600), 1.8e9 - 1234.5 + 3600);
}

}  // namespace
