#pragma once

// The clocks of the link benchmark's office and rooms. True time is this
// machine's UTC clock, which every process here reads alike; each simulated
// machine's clock runs off it by an offset and a drift:
//
//   clock(t) = t + offset + drift · (t − epoch)
//
// so the benchmark knows, as no school could, where each clock stands, and
// can put any time read on one clock back into true time.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>

namespace crowd {

inline double trueNowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

struct SimClock {
    double offsetMs = 0;
    double drift = 0;  // 1e-4: gains 100 µs a second
    double epochMs = 0;

    double at(double trueMs) const { return trueMs + offsetMs + drift * (trueMs - epochMs); }
    double trueAt(double clockMs) const
    {
        return epochMs + (clockMs - offsetMs - epochMs) / (1 + drift);
    }
    // What the machine's clock says now, in whole ms as a real clock reads.
    std::int64_t nowMs() const { return static_cast<std::int64_t>(std::floor(at(trueNowMs()))); }
};

inline constexpr double largestDrift = 100e-6;

// Clock 0 is the office's, 1 … N the rooms'; the same seed gives the same
// clocks in both processes. Offsets from a second to four hours either way,
// even on a log scale, so every size between has rooms; drifts even within
// ±100 ppm.
inline SimClock clockFor(std::uint64_t seed, int index, double epochMs)
{
    std::seed_seq seq{seed, static_cast<std::uint64_t>(index)};
    std::mt19937_64 random(seq);
    std::uniform_real_distribution<double> logSize(std::log(1e3), std::log(4 * 3600e3));
    std::uniform_real_distribution<double> drift(-largestDrift, largestDrift);
    const double size = std::exp(logSize(random));
    const bool ahead = random() % 2 == 0;
    return {ahead ? size : -size, drift(random), epochMs};
}

}  // namespace crowd
