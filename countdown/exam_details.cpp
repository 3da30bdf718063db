/*
 * Holds exam details to their limits, turns papers and extra-time percentages into finish times in
 * seconds from the start, and derives from the elapsed time what is left to show. The sorted list
 * from finishesOf is what the two functions over a time span expect, and both clock views round
 * through secondsLeftShown. ExamTimeline supplies the elapsed time: observe must be fed the run's
 * state first, and the time keeps growing after the run's end so that extra time can be counted.
 */
#include "exam_details.h"

#include <algorithm>
#include <cmath>

#include "minutes.h"
#include "utf8.h"

namespace countdown {

bool isDetailText(std::string_view utf8)
{
    const std::optional<std::u32string> codes = utf8Codes(utf8);
    if (!codes)
        return false;
    int units = 0;
    for (const char32_t code : *codes) {
        if (link_rules::inRanges(code, link_rules::details::textForbiddenCodes))
            return false;
        // Counted as a text field counts: beyond the basic plane, two units.
        units += code > 0xffff ? 2 : 1;
    }
    return units <= maxDetailTextLength;
}

bool isPaperMinutes(int minutes)
{
    return minutes >= minPaperMinutes && minutes <= maxPaperMinutes;
}

bool isExtraPercent(int percent)
{
    return percent >= minExtraPercent && percent <= maxExtraPercent;
}

// Reports only the first problem met: titles present and minutes in range for every paper, then
// the texts, then the percentages. No papers at all is valid.
std::optional<DetailsProblem> detailsProblem(const ExamDetails& details)
{
    if (details.papers.size() > std::size_t(maxPapers))
        return DetailsProblem::TooManyPapers;
    for (const Paper& paper : details.papers) {
        if (paper.title.empty())
            return DetailsProblem::PaperWithoutTitle;
        if (!isPaperMinutes(paper.minutes))
            return DetailsProblem::PaperMinutes;
    }
    if (!isDetailText(details.title) || !isDetailText(details.centre))
        return DetailsProblem::Text;
    for (const Paper& paper : details.papers)
        if (!isDetailText(paper.title))
            return DetailsProblem::Text;
    const std::vector<int>& percents = details.extraPercents;
    if (percents.size() > std::size_t(maxExtraTimes))
        return DetailsProblem::TooManyExtraTimes;
    for (const int percent : percents) {
        if (!isExtraPercent(percent))
            return DetailsProblem::ExtraPercent;
        // Scans the whole list for each entry; the size check above keeps that short.
        if (std::count(percents.begin(), percents.end(), percent) > 1)
            return DetailsProblem::ExtraTimeTwice;
    }
    return std::nullopt;
}

std::vector<Paper> papersOf(const ExamDetails& details, int runMinutes)
{
    if (!details.papers.empty())
        return details.papers;
    // Without papers the run itself stands in as one untitled paper, so the result is never empty.
    return {Paper{{}, runMinutes}};
}

int runMinutesFor(const ExamDetails& details, int minutesSet)
{
    if (details.papers.empty())
        return minutesSet;
    // The run lasts as long as the longest paper without extra time: 60 and 90 minutes give 5400
    // s, so 90.
    return std::clamp(lastStandardFinish(details.papers) / 60, minMinutes, maxMinutes);
}

int extraTimeSeconds(int minutes, int percent)
{
    // In whole hundredths of a second first, so 25 % of 90 minutes is exactly 6750 s.
    const long long hundredths = static_cast<long long>(minutes) * 60 * (100 + percent);
    // Rounds a started second up: 1 minute with 33 % is 7980 hundredths, which gives 80 s.
    return static_cast<int>((hundredths + 99) / 100);
}

std::vector<Finish> finishesOf(const std::vector<Paper>& papers, const std::vector<int>& extraPercents)
{
    std::vector<Finish> all;
    for (std::size_t i = 0; i < papers.size(); ++i) {
        all.push_back({i, 0, papers[i].minutes * 60});
        for (const int percent : extraPercents)
            all.push_back({i, percent, extraTimeSeconds(papers[i].minutes, percent)});
    }
    // Stable, so equal times keep paper order, with the standard finish pushed before the extra
    // ones.
    std::stable_sort(all.begin(), all.end(),
                     [](const Finish& a, const Finish& b) { return a.atSeconds < b.atSeconds; });
    return all;
}

int lastStandardFinish(const std::vector<Paper>& papers)
{
    int last = 0;
    for (const Paper& paper : papers)
        last = std::max(last, paper.minutes * 60);
    return last;
}

int lastFinish(const std::vector<Paper>& papers, const std::vector<int>& extraPercents)
{
    int last = lastStandardFinish(papers);
    for (const Finish& finish : finishesOf(papers, extraPercents))
        last = std::max(last, finish.atSeconds);
    return last;
}

int secondsLeftShown(int atSeconds, double elapsed)
{
    // A second stays shown until it has fully passed: of 3600, 0.9 s elapsed still shows 3600 and
    // 1.0 shows 3599.
    return std::max(0, atSeconds - static_cast<int>(std::floor(std::max(0.0, elapsed))));
}

LargeClock largeClockAt(const std::vector<Paper>& papers, const std::vector<int>& extraPercents,
                        double elapsed)
{
    const int standard = lastStandardFinish(papers);
    const int last = lastFinish(papers, extraPercents);
    // The standard time counts down first. With 60 minutes and 25 %, the clock reaches 3600 s
    // elapsed and goes on from 900, now flagged as extra time.
    if (secondsLeftShown(standard, elapsed) > 0 || last == standard)
        return {secondsLeftShown(standard, elapsed), false, secondsLeftShown(last, elapsed) == 0};
    const int left = secondsLeftShown(last, elapsed);
    return {left, left > 0, left == 0};
}

PaperStanding paperStandingAt(const Paper& paper, const std::vector<int>& extraPercents,
                              double elapsed)
{
    const int standard = paper.minutes * 60;
    if (const int left = secondsLeftShown(standard, elapsed); left > 0)
        return {PaperStage::Writing, left};
    // Only this paper's own times matter, so it can be in extra time while the large clock still
    // counts a longer paper.
    int last = standard;
    for (const int percent : extraPercents)
        last = std::max(last, extraTimeSeconds(paper.minutes, percent));
    if (const int left = secondsLeftShown(last, elapsed); left > 0)
        return {PaperStage::ExtraTime, left};
    return {PaperStage::Finished, 0};
}

std::vector<Finish> finishesBetween(const std::vector<Finish>& finishes, double from, double to,
                                    int runEndSeconds)
{
    // A finish is reached when its last second has been counted, as the run's zero.
    std::vector<Finish> between;
    // Open at from and closed at to, so back-to-back spans yield a finish once. One that coincides
    // with the run's end is left out.
    for (const Finish& finish : finishes)
        if (from < finish.atSeconds && finish.atSeconds <= to && finish.atSeconds != runEndSeconds)
            between.push_back(finish);
    return between;
}

int finishesPassed(const std::vector<Finish>& finishes, double from, double to, int runEndSeconds)
{
    int count = 0;
    // Equal times are neighbours only in a sorted list; 4500, 4500 and 6750 count as two.
    int previousAt = -1;
    for (const Finish& finish : finishesBetween(finishes, from, to, runEndSeconds)) {
        if (finish.atSeconds != previousAt)
            ++count;
        previousAt = finish.atSeconds;
    }
    return count;
}

void ExamTimeline::observe(RunState state, double secondsLeft, int runSeconds, double now)
{
    const double elapsedNow = runSeconds - secondsLeft;
    switch (state) {
    case RunState::Idle:
        *this = {};
        return;
    case RunState::Running:
        // Recomputed at each observation, so pauses drop out: 600 s elapsed at 1000 puts the
        // origin at 400, and resuming at 1060 moves it to 460.
        m_origin = now - elapsedNow;
        m_pausedAt.reset();
        break;
    case RunState::Paused:
        // Only the first observation of a pause freezes the elapsed time; later ones leave it
        // alone.
        if (!m_pausedAt) {
            m_pausedAt = now;
            m_pausedElapsed = elapsedNow;
        }
        if (!m_origin)
            m_origin = now - elapsedNow;
        break;
    case RunState::Ended:
        // The end's second stays where the run put it; the extra time runs on the wall clock.
        if (!m_origin)
            m_origin = now - runSeconds;
        m_pausedAt.reset();
        break;
    }
    // Each case that gets here has set the origin. The start is taken once, with 0.0 meaning not
    // yet, and stays put when later pauses move the origin.
    if (m_startedAt == 0.0)
        m_startedAt = *m_origin;
}

double ExamTimeline::elapsed(double now) const
{
    if (m_pausedAt)
        return m_pausedElapsed;
    return m_origin ? now - *m_origin : 0.0;
}

}  // namespace countdown
