// The engine over whole runs and through what a classroom machine does to its
// clock: a full 180-minute run, the machine asleep mid-run, and local-time
// changes (time zone, daylight saving) that must move nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "countdown.h"
#include "fakes/fake_host.h"

using countdown::Countdown;
using countdown::RunState;
using fakes::FakeHost;

namespace {

constexpr std::int64_t hourMs = 3'600'000;

class CountdownRun {
public:
    CountdownRun()
    {
        host.poll.handler = [this] { engine.timGOTimer(); };
        host.beep.handler = [this] { engine.timBeepTimer(); };
    }

    void start(int minutes)
    {
        engine.sbSetClockChange(minutes);
        host.steps.clear();
        host.soundsAtMs.clear();
        startMs = host.nowMs();
        startWall = host.wallClockSeconds();
        engine.startRun();
    }

    bool toEnd(std::int64_t limitMs = 5 * hourMs)
    {
        return host.advanceUntil([&] { return engine.runState() == RunState::Ended; }, limitMs);
    }

    std::vector<int> counted() const
    {
        std::vector<int> values;
        for (const auto& s : host.steps) values.push_back(s.counter);
        return values;
    }

    std::int64_t stepAt(int value) const
    {
        for (const auto& s : host.steps)
            if (s.counter == value)
                return s.atMs;
        return -1;
    }

    FakeHost host;
    Countdown engine{host};
    std::int64_t startMs = 0;
    double startWall = 0;
};

std::vector<int> descending(int from, int to)
{
    std::vector<int> values;
    for (int v = from; v >= to; --v) values.push_back(v);
    return values;
}

// ---- the longest run ----

class FullRunTest : public ::testing::TestWithParam<int> {};

TEST_P(FullRunTest, OneHundredEightyMinutesStepByStep)
{
    const int latencyMs = GetParam();  // every timer event this late: a loaded machine
    CountdownRun run;
    run.host.setTimerLatency(latencyMs);
    run.start(180);
    ASSERT_TRUE(run.toEnd());
    run.host.advance(10'000);

    ASSERT_EQ(run.host.steps.size(), 10'800u);
    EXPECT_EQ(run.counted(), descending(10'799, 0));
    // Against the wall clock: the step to each value comes within one late
    // poll of its second, so nothing drifts over three hours.
    const std::int64_t slack = Countdown::pollIntervalMs + latencyMs;
    for (const auto& s : run.host.steps) {
        const std::int64_t due = run.startMs + std::int64_t(10'800 - s.counter) * 1000;
        ASSERT_GE(s.atMs, due) << "early step to " << s.counter;
        ASSERT_LE(s.atMs, due + slack) << "late step to " << s.counter;
        ASSERT_TRUE(s.coloured && s.labelsAgree) << "at " << s.counter;
    }
    ASSERT_EQ(run.host.endedAtMs.size(), 1u);
    EXPECT_GE(run.host.endedAtMs[0] - run.startMs, 10'800'000);
    EXPECT_LE(run.host.endedAtMs[0] - run.startMs, 10'800'000 + slack);

    ASSERT_EQ(run.host.soundsAtMs.size(), 7u);
    EXPECT_EQ(run.host.soundsAtMs[0], run.stepAt(900));
    EXPECT_EQ(run.host.soundsAtMs[1], run.stepAt(300));
    const std::int64_t zero = run.host.endedAtMs[0];
    EXPECT_GE(run.host.soundsAtMs[2] - zero, Countdown::firstBeepDelayMs);
    EXPECT_LE(run.host.soundsAtMs[2] - zero, Countdown::firstBeepDelayMs + latencyMs);
    for (std::size_t i = 3; i < 7; ++i)
        EXPECT_EQ(run.host.soundsAtMs[i] - run.host.soundsAtMs[i - 1],
                  Countdown::beepSpacingMs + latencyMs)
            << "end sound " << i - 1;
    EXPECT_FALSE(run.host.poll.enabled());
    EXPECT_FALSE(run.host.beep.enabled());
}

INSTANTIATE_TEST_SUITE_P(TimerLatency, FullRunTest, ::testing::Values(0, 9), [](const auto& info) {
    return "late_" + std::to_string(info.param) + "_ms";
});

// ---- the machine asleep ----

// While the machine sleeps its timers stand still and the wall clock runs on:
// on waking the run comes out where the wall clock says, having passed every
// value on the way at one per poll.
struct SleepCase {
    const char* name;
    int minutes;
    std::int64_t asleepAfterMs;
    double sleepS;
    std::vector<int> singleSounds;  // the values whose step sounds
    friend void PrintTo(const SleepCase& c, std::ostream* os) { *os << c.name; }
};

class SleepTest : public ::testing::TestWithParam<SleepCase> {};

TEST_P(SleepTest, WakesWhereTheWallClockSaysPassingEveryValue)
{
    const SleepCase& c = GetParam();
    CountdownRun run;
    run.start(c.minutes);
    run.host.advance(c.asleepAfterMs);
    run.host.jumpWallClock(c.sleepS);
    const std::int64_t wokeMs = run.host.nowMs();

    const int total = c.minutes * 60;
    const auto dueNow = [&] {
        const double elapsed = run.host.wallClockSeconds() - run.startWall;
        return std::max(0, total - static_cast<int>(elapsed));
    };
    // Caught up once a step lands on the value the wall clock asks for.
    ASSERT_TRUE(
        run.host.advanceUntil([&] { return run.engine.state().Counter <= dueNow(); }, 4 * hourMs));
    EXPECT_EQ(run.engine.state().Counter, dueNow());
    const int behind = total - static_cast<int>(c.asleepAfterMs / 1000) - dueNow();
    EXPECT_LE(run.host.nowMs() - wokeMs, std::int64_t(behind + 1) * Countdown::pollIntervalMs)
        << "the catch-up went slower than one value per poll";

    ASSERT_TRUE(run.toEnd());
    run.host.advance(10'000);
    EXPECT_EQ(run.counted(), descending(total - 1, 0));
    ASSERT_EQ(run.host.soundsAtMs.size(), c.singleSounds.size() + 5);
    for (std::size_t i = 0; i < c.singleSounds.size(); ++i)
        EXPECT_EQ(run.host.soundsAtMs[i], run.stepAt(c.singleSounds[i]))
            << "sound for " << c.singleSounds[i];
    // The end, on the wall clock: where START put it if the machine woke in
    // time, else as soon as the catch-up after waking has counted down.
    ASSERT_EQ(run.host.endedAtMs.size(), 1u);
    const double endedAfter =
        (run.host.endedAtMs[0] - run.startMs) / 1000.0 + c.sleepS;  // wall-clock seconds
    const double wokeAfter = c.asleepAfterMs / 1000.0 + c.sleepS;
    const double poll = Countdown::pollIntervalMs / 1000.0;
    if (wokeAfter < total) {
        EXPECT_GE(endedAfter, total);
        EXPECT_LE(endedAfter, total + poll + 1e-6);
    } else {
        EXPECT_LE(endedAfter, wokeAfter + (behind + 1) * poll + 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sleeps, SleepTest,
    ::testing::Values(
        SleepCase{
            "ninety_minutes_asleep_early_in_a_long_run", 180, 30 * 60'000, 90 * 60.0, {900, 300}},
        SleepCase{"asleep_across_both_warnings", 180, 150 * 60'000, 27 * 60.0, {900, 300}},
        SleepCase{"asleep_past_the_end", 30, 5 * 60'000, 4 * 3600.0, {900, 300}},
        SleepCase{"asleep_in_the_last_second", 1, 59'500, 3600.0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- local time ----

// The engine's own wall clock is UTC: a time-zone change or the daylight-saving
// change of the local clock must not move a run. This runs on the machine's
// clock in real time; the ctest entry reliability_dst_change runs it under
// libfaketime set just before a daylight-saving change, which then really
// happens during the run.
class RealClockHost final : public countdown::Host {
public:
    explicit RealClockHost(FakeHost& fake) : m_fake(fake) {}

    void setDigitText(countdown::Place p, std::string_view t) override
    {
        m_fake.setDigitText(p, t);
    }
    void repaintNow(countdown::Place p) override { m_fake.repaintNow(p); }
    void setLabelFontColour(countdown::ClockLabel l, countdown::Rgb c) override
    {
        m_fake.setLabelFontColour(l, c);
    }
    void setLabelBackground(countdown::ClockLabel l, countdown::Rgb c) override
    {
        m_fake.setLabelBackground(l, c);
    }
    void setRectangleOutline(countdown::Rgb c) override { m_fake.setRectangleOutline(c); }
    void setRectangleFill(countdown::Rgb c) override { m_fake.setRectangleFill(c); }
    void sendRectangleToBack() override { m_fake.sendRectangleToBack(); }
    void playSystemSound() override { m_fake.playSystemSound(); }
    double wallClockSeconds() const override { return countdown::systemWallClockSeconds(); }
    countdown::Timer& timGO() override { return m_fake.timGO(); }
    countdown::Timer& timBeep() override { return m_fake.timBeep(); }
    void countdownEnded() override { m_fake.countdownEnded(); }

private:
    FakeHost& m_fake;
};

// Puts TZ back as it was, however the test ends.
class ZoneRestore {
public:
    ZoneRestore() : m_had(std::getenv("TZ") != nullptr), m_zone(m_had ? std::getenv("TZ") : "") {}
    ~ZoneRestore()
    {
        if (m_had)
            setenv("TZ", m_zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    std::string m_zone;
};

long localOffsetSeconds()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

TEST(LocalTime, ZoneAndDaylightSavingChangesMoveNothing)
{
    FakeHost fake;
    RealClockHost host(fake);
    Countdown engine(host);
    fake.poll.handler = [&] { engine.timGOTimer(); };
    fake.beep.handler = [&] { engine.timBeepTimer(); };

    tzset();
    const long offsetBefore = localOffsetSeconds();
    engine.sbSetClockChange(1);
    const auto started = std::chrono::steady_clock::now();
    engine.startRun();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    // The poll in real time; halfway the zone changes as when a teacher's
    // laptop is taken to another country.
    long offsetDuring = 0;
    {
        const ZoneRestore restore;
        bool zoneChanged = false;
        while (elapsed() < 3.5) {
            std::this_thread::sleep_for(std::chrono::milliseconds(Countdown::pollIntervalMs));
            fake.advance(Countdown::pollIntervalMs);
            if (!zoneChanged && elapsed() > 2.0) {
                setenv("TZ", "Asia/Taipei", 1);
                tzset();
                zoneChanged = true;
            }
            const int shouldShow = 60 - static_cast<int>(elapsed());
            ASSERT_GE(engine.state().Counter, shouldShow - 1) << "counted ahead of the time passed";
            ASSERT_LE(engine.state().Counter, shouldShow + 1) << "fell behind the time passed";
        }
        offsetDuring = localOffsetSeconds();
    }
    const long offsetAfter = localOffsetSeconds();

    EXPECT_NE(offsetBefore, offsetDuring) << "the zone change did not change the local time";
    EXPECT_TRUE(fake.soundsAtMs.empty());
    // Set where the run is meant to cross a daylight-saving change: make sure it did.
    if (std::getenv("EXPECT_DST_CHANGE") != nullptr) {
        EXPECT_NE(offsetBefore, offsetAfter) << "no daylight-saving change during the run";
    }
}

}  // namespace
