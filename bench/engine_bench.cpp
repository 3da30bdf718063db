// The engine's own cost per poll, without Qt: one step of a second (digits,
// phase, the re-armed poll) and one poll that finds no second passed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "countdown.h"

namespace {

using countdown::ClockLabel;
using countdown::Place;
using countdown::Rgb;

class BenchTimer final : public countdown::Timer {
public:
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool on) override { m_enabled = on; }
    int interval() const override { return m_interval; }
    void setInterval(int milliseconds) override { m_interval = milliseconds; }
    int tag() const override { return m_tag; }
    void setTag(int tag) override { m_tag = tag; }

private:
    bool m_enabled = false;
    int m_interval = 0;
    int m_tag = 0;
};

// Keeps what a screen would show, in fixed storage, so the host adds no
// allocation of its own to what is measured.
class RecordingHost final : public countdown::Host {
public:
    void setDigitText(Place place, std::string_view text) override
    {
        auto& slot = digits[static_cast<int>(place)];
        const std::size_t n = std::min(text.size(), slot.size() - 1);
        std::memcpy(slot.data(), text.data(), n);
        slot[n] = '\0';
    }
    void repaintNow(Place) override { ++repaints; }
    void setLabelFontColour(ClockLabel label, Rgb colour) override
    {
        fonts[static_cast<int>(label)] = colour;
    }
    void setLabelBackground(ClockLabel label, Rgb colour) override
    {
        backgrounds[static_cast<int>(label)] = colour;
    }
    void setRectangleOutline(Rgb colour) override { outline = colour; }
    void setRectangleFill(Rgb colour) override { fill = colour; }
    void sendRectangleToBack() override { ++lowered; }
    void playSystemSound() override { ++sounds; }
    double wallClockSeconds() const override { return now; }
    countdown::Timer& timGO() override { return poll; }
    countdown::Timer& timBeep() override { return beep; }
    void countdownEnded() override {}

    double now = 1.8e9;
    std::array<std::array<char, 12>, 6> digits{};
    std::array<Rgb, 7> fonts{};
    std::array<Rgb, 7> backgrounds{};
    Rgb outline, fill;
    long repaints = 0, lowered = 0, sounds = 0;
    BenchTimer poll, beep;
};

constexpr int longestSetting = 180;  // minutes

void startLongRun(countdown::Countdown& engine)
{
    engine.sbSetClockChange(longestSetting);
    engine.startRun();
}

// Each poll finds exactly one second passed, so each one runs HandleCounter:
// new digits, six repaints, the phase's colours and, at 900 and 300, a sound.
void BM_PollWithStep(benchmark::State& state)
{
    RecordingHost host;
    countdown::Countdown engine(host);
    startLongRun(engine);
    for (auto _ : state) {
        host.now += 1.0;
        engine.timGOTimer();
        if (engine.state().Counter <= 1)
            startLongRun(engine);
    }
    benchmark::DoNotOptimize(host.digits);
    state.counters["repaints/step"] =
        benchmark::Counter(double(host.repaints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PollWithStep);

// The other 99 of every 100 polls: the clock is read, no second has passed,
// the poll is re-armed.
void BM_PollNoSecondPassed(benchmark::State& state)
{
    RecordingHost host;
    countdown::Countdown engine(host);
    startLongRun(engine);
    host.now += 0.5;
    for (auto _ : state) engine.timGOTimer();
    if (engine.state().Counter != longestSetting * 60)
        state.SkipWithError("a second was counted");
}
BENCHMARK(BM_PollNoSecondPassed);

}  // namespace

BENCHMARK_MAIN();
