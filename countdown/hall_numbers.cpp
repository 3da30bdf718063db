/*
 * Turns the run's state and its time line into the values the hall view draws. hallNumbersAt()
 * reads the elapsed exam time once and derives the large clock, the status, the paper rows and the
 * passed finishes from that one reading, so they agree with one another. Nothing is kept here
 * between calls: the previous examSeconds comes back in as lastExamSeconds, and passedBetween()
 * compares the two to find what has just finished.
 */
#include "hall_numbers.h"

#include <cmath>

namespace countdown {

namespace {

// The run's colours for the time shown, with the window's blue on white as
// the hall's light on dark; before START the hall's own, whatever is set.
void colour(HallNumbers& numbers, RunState state)
{
    if (state == RunState::Idle)
        return;
    const Phase phase = phaseFor(numbers.large.secondsLeft);
    numbers.digits = phase.digits == blue ? hallLight : phase.digits;
    numbers.background = phase.background == white ? hallDark : phase.background;
}

HallStatus statusOf(const LargeClock& large, RunState state, const ExamTimeline& timeline)
{
    if (state == RunState::Idle)
        return HallStatus::NotStarted;
    // The pause is tested before the clock's own flags, so a run paused in its extra time reads
    // Paused, not ExtraTime.
    if (timeline.paused())
        return HallStatus::Paused;
    if (large.over)
        return HallStatus::TimeIsUp;
    if (large.extraTime)
        return HallStatus::ExtraTime;
    return HallStatus::Counting;
}

PaperNumbers paperNumbers(const Paper& paper, const std::vector<int>& extraPercents,
                          const ExamTimeline& timeline, double elapsed)
{
    PaperNumbers numbers{paper, paperStandingAt(paper, extraPercents, elapsed), {}};
    const int standard = paper.minutes * 60;
    numbers.finishes.push_back({0, standard, timeline.finishWallSeconds(standard)});
    for (const int percent : extraPercents) {
        const int at = extraTimeSeconds(paper.minutes, percent);
        numbers.finishes.push_back({percent, at, timeline.finishWallSeconds(at)});
    }
    return numbers;
}

// A finish rings as its second passes on screen, once the run has shown the
// second before it: a first reading or a jump rings nothing.
std::vector<Finish> passedBetween(const std::vector<Paper>& papers,
                                  const std::vector<int>& extraPercents, int runEndSeconds,
                                  double last, double now)
{
    // A negative `last` means no earlier moment; a `now` that is equal or smaller covers a pause
    // and the -1 of an idle run.
    if (last < 0 || now <= last || now - last > longestRingingStep)
        return {};
    // Whole seconds match the clock's: from 59.4 to 60.1 the range is (59, 60], so a finish at 60
    // rings now and not again at 60.9.
    return finishesBetween(finishesOf(papers, extraPercents), std::floor(last), std::floor(now),
                           runEndSeconds);
}

}  // namespace

HallNumbers hallNumbersAt(const ExamDetails& details, int runMinutes, RunState state,
                          const ExamTimeline& timeline, double now, double lastExamSeconds)
{
    const std::vector<Paper> papers = papersOf(details, runMinutes);
    const std::vector<int>& extra = details.extraPercents;
    const double elapsed = timeline.elapsed(now);
    const int runEnd = runMinutes * 60;

    HallNumbers numbers;
    numbers.large = largeClockAt(papers, extra, elapsed);
    colour(numbers, state);
    numbers.status = statusOf(numbers.large, state, timeline);
    if (timeline.started())
        numbers.startedAt = timeline.startedAt();
    if (timeline.paused())
        numbers.pausedAt = timeline.pausedAt();
    for (const Paper& paper : papers)
        numbers.papers.push_back(paperNumbers(paper, extra, timeline, elapsed));
    numbers.examSeconds = state == RunState::Idle ? -1.0 : elapsed;
    numbers.passed = passedBetween(papers, extra, runEnd, lastExamSeconds, numbers.examSeconds);
    // With 90 minutes and 25 percent extra the last finish is 6750 against a run end of 5400, so
    // this is false.
    numbers.runEndIsLast = lastFinish(papers, extra) == runEnd;
    return numbers;
}

}  // namespace countdown
