#pragma once

// What the step-timing programs print, one line per event, for the bench
// driver to gather:
//   step <late_ms> <repaint_ms> <label_paints> <first_paint_wait_ms>
//   drift <run> <ms>
//   polls <count> <p50_ms> <p99_ms> <max_ms>
// late_ms is the wall-clock time at which the six digits had been repainted
// minus the second's due time; repaint_ms is the time from the clock reading
// that found the second passed to the sixth label painted, and
// first_paint_wait_ms the part of it from the first window update to the
// first label paint (0 where it is not measured). The polls line gives the
// time between one poll's clock reading and the next.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace bench {

using Steady = std::chrono::steady_clock;

inline double msBetween(Steady::time_point from, Steady::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

inline void printStep(double lateSeconds, double repaintMs, int labelPaints,
                      double firstPaintWaitMs)
{
    std::printf("step %.3f %.3f %d %.3f\n", lateSeconds * 1e3, repaintMs, labelPaints,
                firstPaintWaitMs);
    std::fflush(stdout);
}

inline void printDrift(int run, double driftSeconds)
{
    std::printf("drift %d %.3f\n", run, driftSeconds * 1e3);
    std::fflush(stdout);
}

// The intervals between polls while a run counts; the pause between runs is
// left out.
class PollLog {
public:
    PollLog() { m_intervals.reserve(1 << 16); }

    void polled(Steady::time_point at)
    {
        if (m_last != Steady::time_point{})
            m_intervals.push_back(msBetween(m_last, at));
        m_last = at;
    }
    void runEnded() { m_last = {}; }

    void print()
    {
        if (m_intervals.empty())
            return;
        std::sort(m_intervals.begin(), m_intervals.end());
        const auto rank = [this](double p) {
            const auto i = static_cast<std::size_t>(std::ceil(p * double(m_intervals.size())));
            return m_intervals[std::max<std::size_t>(i, 1) - 1];
        };
        std::printf("polls %zu %.3f %.3f %.3f\n", m_intervals.size(), rank(0.5), rank(0.99),
                    m_intervals.back());
        std::fflush(stdout);
    }

private:
    std::vector<double> m_intervals;
    Steady::time_point m_last;
};

}  // namespace bench
