/*
 * Runs the countdown engine in fake time and checks what it counted, painted and sounded against
 * fixed expectations. The fake host holds the clock, the two timers and the records of texts,
 * colours, steps and sounds; its timer handlers call back into the engine, so advancing the host
 * is what moves a run on. A run is set, the records are cleared, the start moment is noted and the
 * run is started, in that order, and expected times are measured from that moment. The truncating
 * division and the system's wall clock are checked without a host.
 */
#include "countdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "fakes/fake_host.h"

using countdown::Countdown;
using countdown::Place;
using countdown::Rgb;
using countdown::RunState;
using fakes::FakeHost;

namespace {

class CountdownTest : public ::testing::Test {
protected:
    // Time reaches the engine through these handlers: the poll timer drives the count, the beep
    // timer the end signal. They capture the fixture's address, so they are valid only while it
    // lives.
    CountdownTest()
    {
        host.poll.handler = [this] { engine.timGOTimer(); };
        host.beep.handler = [this] { engine.timBeepTimer(); };
    }

    // Applying the setting writes the digits too, so the records are cleared after it and hold
    // nothing but the run. endedAtMs is not cleared here: a test with several runs clears it
    // itself or reads its last entry.
    void setAndStart(int minutes)
    {
        engine.sbSetClockChange(minutes);
        host.steps.clear();
        host.log.clear();
        host.soundsAtMs.clear();
        startMs = host.nowMs();
        engine.startRun();
    }

    // Counter falls during a run, so <= also stops on a value passed between two checks. The
    // default limit of four hours is longer than the longest setting tested, 180 minutes.
    bool runUntilCounter(int value, std::int64_t limitMs = 4 * 3600 * 1000)
    {
        return host.advanceUntil([&] { return engine.state().Counter <= value; }, limitMs);
    }

    bool runToEnd(std::int64_t limitMs = 4 * 3600 * 1000)
    {
        return host.advanceUntil([&] { return engine.runState() == RunState::Ended; }, limitMs);
    }

    std::vector<int> countedValues() const
    {
        std::vector<int> values;
        for (const auto& s : host.steps)
            values.push_back(s.counter);
        return values;
    }

    static std::vector<int> descending(int from, int to)
    {
        std::vector<int> values;
        for (int v = from; v >= to; --v)
            values.push_back(v);
        return values;
    }

    std::string digits() const
    {
        std::string out;
        for (Place p : {Place::hour0, Place::hour1, Place::minute0, Place::minute1, Place::second0,
                        Place::second1})
            out += host.text.at(p) + ",";
        return out;
    }

    // The host must be declared before the engine: members are built in order of declaration and
    // destroyed in reverse, so the engine gets a reference to a finished host that outlives it.
    FakeHost host;
    Countdown engine{host};
    std::int64_t startMs = 0;
};

// ---- digits and the setting ----

struct SettingCase {
    const char* name;
    int minutes;
    int counter, hh, mm;
    const char* digits;  // hours tens .. seconds ones
    friend void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }
};

class SettingTest : public CountdownTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SettingTest, SplitsIntoDigits)
{
    const SettingCase& c = GetParam();
    engine.sbSetClockChange(c.minutes);
    const auto& s = engine.state();
    EXPECT_EQ(s.Counter, c.counter);
    EXPECT_EQ(s.HH, c.hh);
    EXPECT_EQ(s.MM, c.mm);
    EXPECT_EQ(s.SS, 0);
    EXPECT_EQ(digits(), c.digits);
    EXPECT_FALSE(host.poll.enabled()) << "applying the setting starts nothing";
}

// Counter is the minutes times 60, and the places split it again: 61 minutes are 3660 s, shown as
// 1 hour and 1 minute.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingTest,
    ::testing::Values(SettingCase{"one_minute", 1, 60, 0, 1, "0,0,0,1,0,0,"},
                      SettingCase{"default_thirty", 30, 1800, 0, 30, "0,0,3,0,0,0,"},
                      SettingCase{"sixty_is_one_hour", 60, 3600, 1, 0, "0,1,0,0,0,0,"},
                      SettingCase{"sixty_one", 61, 3660, 1, 1, "0,1,0,1,0,0,"},
                      SettingCase{"maximum_three_hours", 180, 10800, 3, 0, "0,3,0,0,0,0,"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TruncatingArithmetic, RoundsTowardZeroAndKeepsTheDividendsSign)
{
    struct Case {
        int dividend, divisor, quotient, remainder;
    };
    // The quotient is cut toward zero and the remainder makes up the rest: -61 by 60 gives -1 and
    // -1, since -1 * 60 - 1 = -61. Rounding down would give -2 and 59.
    for (const Case c : {Case{59, 60, 0, 59}, Case{3599, 60, 59, 59}, Case{-1, 60, 0, -1},
                         Case{-10, 10, -1, 0}, Case{-61, 60, -1, -1}, Case{-9, 10, 0, -9}}) {
        EXPECT_EQ(countdown::truncatingQuotient(c.dividend, c.divisor), c.quotient) << c.dividend;
        EXPECT_EQ(countdown::truncatingRemainder(c.dividend, c.divisor), c.remainder) << c.dividend;
    }
}

TEST_F(CountdownTest, StepFromOneHourShowsFiftyNineFiftyNine)
{
    setAndStart(60);
    host.advance(1000);
    ASSERT_EQ(engine.state().Counter, 3599);
    EXPECT_EQ(engine.state().HH, 0);
    EXPECT_EQ(engine.state().MM, 59);
    EXPECT_EQ(engine.state().SS, 59);
    EXPECT_EQ(digits(), "0,0,5,9,5,9,");
}

TEST_F(CountdownTest, StepFromOneShowsAllZeros)
{
    setAndStart(1);
    ASSERT_TRUE(runUntilCounter(1));
    host.advance(1000);
    EXPECT_EQ(engine.state().Counter, 0);
    EXPECT_EQ(digits(), "0,0,0,0,0,0,");
}

TEST_F(CountdownTest, EveryStepWritesThenRepaintsAllSixPlacesInOrder)
{
    setAndStart(30);
    host.advance(2000);
    ASSERT_EQ(host.steps.size(), 2u);
    // Texts first, seconds to hours, then the repaints in the same order,
    // also for places whose text did not change.
    const std::vector<std::string> expected{
        "text 0 5",  "text 1 8",  "text 2 2",  "text 3 9",  "text 4 0",  "text 5 0",
        "repaint 0", "repaint 1", "repaint 2", "repaint 3", "repaint 4", "repaint 5"};
    std::vector<std::string> display;
    for (const auto& entry : host.log)
        if (entry.starts_with("text") || entry.starts_with("repaint"))
            display.push_back(entry);
    // Two steps of six texts and six repaints make 24 entries. The second half belongs to the step
    // to 1798 s, 29 min 58 s, which gives the digits 5, 8, 2, 9, 0, 0.
    ASSERT_EQ(display.size(), 24u);
    EXPECT_EQ(std::vector(display.begin() + 12, display.end()), expected);
}

// ---- the tick against the wall clock ----

TEST_F(CountdownTest, OneMinuteRunEndsSixtySecondsAfterStartWhateverThePolls)
{
    for (int latency : {0, 3, 9, 40}) {
        SCOPED_TRACE("timer latency " + std::to_string(latency) + " ms");
        host.setTimerLatency(latency);
        setAndStart(1);
        ASSERT_TRUE(runToEnd());
        ASSERT_EQ(host.endedAtMs.size(), 1u);
        const std::int64_t endedAfter = host.endedAtMs.back() - startMs;
        EXPECT_GE(endedAfter, 60000);
        // A poll finds the end, so it may come one interval and one latency after the minute is
        // up. The bound has no factor of 60: the delays of single steps must not add up.
        EXPECT_LE(endedAfter, 60000 + Countdown::pollIntervalMs + latency);
        EXPECT_EQ(countedValues(), descending(59, 0));
        // setAndStart leaves endedAtMs alone, so without this the size check would fail on the
        // second latency.
        host.endedAtMs.clear();
        engine.reset();
    }
}

TEST_F(CountdownTest, PollExactlyOneSecondAfterTheReferenceCounts)
{
    setAndStart(30);
    host.advance(999);
    EXPECT_TRUE(host.steps.empty());
    host.advance(1);
    ASSERT_EQ(host.steps.size(), 1u);
    EXPECT_EQ(host.steps[0].atMs - startMs, 1000);
}

TEST_F(CountdownTest, PollThatFindsNoSecondPassedChangesNothing)
{
    setAndStart(30);
    host.advance(500);
    EXPECT_TRUE(host.log.empty()) << "a poll without a passed second touched the display";
    EXPECT_TRUE(host.poll.enabled());
}

TEST_F(CountdownTest, CatchUpAfterBusySpellPassesEveryValueAndSoundsOnce)
{
    setAndStart(16);  // 960 s
    // Two steps are counted here, leaving 958. After the stall 702.5 s have passed, so the engine
    // still owes the values down to 258.
    host.advance(2500);
    host.busy(700'000);  // the machine stalls past 900 and 300 left
    ASSERT_TRUE(runToEnd());
    host.advance(8'000);
    EXPECT_EQ(countedValues(), descending(959, 0));
    // One sound each at 900 and 300, all at catch-up pace; then the end signal.
    ASSERT_EQ(host.soundsAtMs.size(), 7u);
    const auto at = [&](int value) {
        for (const auto& s : host.steps)
            if (s.counter == value)
                return s.atMs;
        return std::int64_t{-1};
    };
    EXPECT_EQ(host.soundsAtMs[0], at(900));
    EXPECT_EQ(host.soundsAtMs[1], at(300));
    EXPECT_EQ(host.endedAtMs.back() - startMs, 960'000);
}

TEST_F(CountdownTest, ClockSetBackHoldsTheDisplayUntilItPassesTheReference)
{
    setAndStart(30);
    host.advance(10'000);
    ASSERT_EQ(engine.state().Counter, 1790);
    // The clock now reads an hour less, so 3600 s of fake time only bring it back to the reading
    // at which 1790 was counted. The next value needs one second more.
    host.jumpWallClock(-3600.0);
    host.advance(3600'000);
    EXPECT_EQ(engine.state().Counter, 1790) << "counted while the clock was behind the reference";
    EXPECT_TRUE(host.soundsAtMs.empty());
    host.advance(1'000);
    EXPECT_EQ(engine.state().Counter, 1789);
}

TEST_F(CountdownTest, ClockSetForwardCountsOnePerPollUntilCaughtUp)
{
    setAndStart(30);
    host.advance(5'000);
    host.jumpWallClock(1000.0);  // past 900 left
    host.advance(20'000);
    // 25 s of fake time and the 1000 s jump: every value passed once.
    EXPECT_EQ(engine.state().Counter, 1800 - 25 - 1000);
    // The 25 s and the jump make 1025 values, 1799 down to 775. That range holds 900 but not 300,
    // hence the single sound.
    EXPECT_EQ(countedValues(), descending(1799, 1800 - 25 - 1000));
    EXPECT_EQ(host.soundsAtMs.size(), 1u) << "the sound at 900 sounds once";
    // One value per poll while behind, then one a second again.
    std::vector<std::int64_t> gaps;
    for (std::size_t i = 1; i < host.steps.size(); ++i)
        gaps.push_back(host.steps[i].atMs - host.steps[i - 1].atMs);
    const auto polls = std::count(gaps.begin(), gaps.end(), Countdown::pollIntervalMs);
    EXPECT_GE(polls, 1000);
    EXPECT_EQ(std::vector(gaps.end() - 5, gaps.end()), std::vector<std::int64_t>(5, 1000))
        << "never caught up";
}

TEST_F(CountdownTest, RunAcrossUtcMidnightCountsOn)
{
    // 1.8e9 + 38400 is a UTC midnight.
    host.advance(38400'000 - 30'000);
    setAndStart(1);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(countedValues(), descending(59, 0));
    EXPECT_EQ(host.endedAtMs.back() - startMs, 60'000);
}

// Sets (or, given nullptr, removes) TZ for the C library's time functions.
void setTimeZone(const char* zone)
{
#ifdef _WIN32
    _putenv_s("TZ", zone ? zone : "");
#else
    if (zone)
        setenv("TZ", zone, 1);
    else
        unsetenv("TZ");
#endif
    tzset();
}

TEST(WallClock, IsUtcAndIgnoresTheTimeZone)
{
    const char* old = std::getenv("TZ");
    // Copied before the first change, because a later setenv may invalidate the text getenv
    // returned. After that, old only tells whether TZ was set at all.
    const std::string saved = old ? old : "";
    std::vector<double> readings;
    for (const char* zone : {"UTC0", "EST5EDT", "Asia/Taipei", "NZST-12NZDT"}) {
        setTimeZone(zone);
        readings.push_back(countdown::systemWallClockSeconds());
    }
    setTimeZone(old ? saved.c_str() : nullptr);
    // std::time gives whole seconds and is read after the loop, so a small difference is normal. A
    // reading in local time would be hours off, far outside the 2 s.
    const double utcNow = static_cast<double>(std::time(nullptr));
    for (const double r : readings)
        EXPECT_NEAR(r, utcNow, 2.0);
}

// ---- phases and sounds ----

struct Look {
    Rgb digits, background, outline;
};

// States the phases independently of the engine. The edges belong to the later phase: 901 is still
// blue, 900 is already red on white, and 300 is already yellow on red.
Look expectedLook(int counter)
{
    using namespace countdown;
    if (counter >= 0 && counter <= 300)
        return {yellow, red, red};
    if (counter >= 301 && counter <= 900)
        return {red, white, red};
    return {blue, white, blue};
}

struct RunCase {
    const char* name;
    int minutes;
    std::vector<int> singleSoundsAt;
    friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

class RunPhasesTest : public CountdownTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunPhasesTest, ColoursFollowTimeLeftAndSoundsComeAtThresholds)
{
    const RunCase& c = GetParam();
    setAndStart(c.minutes);
    ASSERT_TRUE(runToEnd());
    host.advance(8'000);
    // The starting value is not a step: 30 minutes record 1799 to 0, which is 1800 entries. For
    // the same reason a five-minute run, starting at 300, has no single sound.
    ASSERT_EQ(host.steps.size(), static_cast<std::size_t>(c.minutes * 60));
    for (const auto& s : host.steps) {
        const Look want = expectedLook(s.counter);
        ASSERT_TRUE(s.coloured && s.labelsAgree) << "at " << s.counter;
        ASSERT_EQ(s.digits, want.digits) << "digits at " << s.counter;
        ASSERT_EQ(s.background, want.background) << "label background at " << s.counter;
        ASSERT_EQ(s.fill, want.background) << "fill at " << s.counter;
        ASSERT_EQ(s.outline, want.outline) << "outline at " << s.counter;
    }
    // A recorded sound has a time but no value, so the first ones are matched to steps counted at
    // the same millisecond. A sound at another moment finds no step and leaves the list short.
    std::vector<int> soundValues;
    for (std::size_t i = 0; i < c.singleSoundsAt.size() && i < host.soundsAtMs.size(); ++i)
        for (const auto& s : host.steps)
            if (s.atMs == host.soundsAtMs[i])
                soundValues.push_back(s.counter);
    EXPECT_EQ(soundValues, c.singleSoundsAt);
    EXPECT_EQ(host.soundsAtMs.size(), c.singleSoundsAt.size() + 5);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunPhasesTest,
                         ::testing::Values(RunCase{"thirty_minutes_sounds_at_900_and_300", 30,
                                                   {900, 300}},
                                           RunCase{"ten_minutes_starts_in_warning", 10, {300}},
                                           RunCase{"five_minutes_starts_in_final", 5, {}},
                                           RunCase{"one_minute_only_end_signal", 1, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CountdownTest, EndSignalIsFiveSoundsFifteenHundredMsApart)
{
    setAndStart(1);
    ASSERT_TRUE(runToEnd());
    const std::int64_t zeroAt = host.endedAtMs.back();
    host.advance(20'000);
    // The last of the five comes at 10 + 4 * 1500 = 6010 ms. The 20 s advanced would also show a
    // sixth.
    const std::vector<std::int64_t> expected{zeroAt + 10, zeroAt + 1510, zeroAt + 3010,
                                             zeroAt + 4510, zeroAt + 6010};
    EXPECT_EQ(host.soundsAtMs, expected);
    EXPECT_FALSE(host.beep.enabled());
}

TEST_F(CountdownTest, EveryEndSignalStartsTenMsAfterZero)
{
    // The second run shows that the first delay is 10 ms again after the beep timer has run at
    // 1500 ms. setAndStart clears the sounds, so both runs count five.
    for (int run = 0; run < 2; ++run) {
        setAndStart(1);
        ASSERT_TRUE(runToEnd());
        host.advance(20'000);
        ASSERT_EQ(host.soundsAtMs.size(), 5u) << "run " << run;
        EXPECT_EQ(host.soundsAtMs[0] - host.endedAtMs.back(), 10) << "run " << run;
        engine.reset();
    }
}

TEST_F(CountdownTest, NewEndSignalRestartsOneStillPlaying)
{
    setAndStart(1);
    ASSERT_TRUE(runToEnd());
    host.advance(2000);  // two of the five sounds played
    ASSERT_EQ(host.soundsAtMs.size(), 2u);
    engine.reset();
    setAndStart(1);
    // One minute of values at one per poll takes well under a second, while the first signal's
    // third sound is due 1010 ms after this start. Zero therefore falls inside the old signal.
    host.jumpWallClock(61.0);  // the second run reaches zero while the first signal plays
    ASSERT_TRUE(runToEnd(3000));
    host.advance(20'000);
    EXPECT_EQ(host.soundsAtMs.size(), 5u) << "the restarted signal plays five sounds of its own";
    EXPECT_EQ(host.soundsAtMs.front() - host.endedAtMs.back(), 10);
}

// ---- pause, reset and the end ----

TEST_F(CountdownTest, PauseFreezesTheTimeLeftForAnyLength)
{
    for (const std::int64_t pauseMs : {std::int64_t{1'300}, std::int64_t{3'600'000}}) {
        SCOPED_TRACE("pause of " + std::to_string(pauseMs) + " ms");
        setAndStart(1);
        host.advance(10'400);  // 10 seconds counted, 0.4 s into the eleventh
        ASSERT_EQ(engine.state().Counter, 50);
        engine.togglePause();
        EXPECT_EQ(engine.runState(), RunState::Paused);
        host.advance(pauseMs);
        EXPECT_EQ(engine.state().Counter, 50) << "counted while paused";
        engine.togglePause();
        EXPECT_EQ(engine.runState(), RunState::Running);
        // The fraction already spent counts: the next second comes 0.6 s on.
        host.advance(590);
        EXPECT_EQ(engine.state().Counter, 50) << "resume counted the pause off";
        host.advance(20);
        EXPECT_EQ(engine.state().Counter, 49);
        ASSERT_TRUE(runToEnd());
        // The end moves by exactly the pause: to 61,300 ms for the short one and 3,660,000 ms for
        // the long one.
        EXPECT_EQ(host.endedAtMs.back() - startMs, 60'000 + pauseMs);
        engine.reset();
    }
}

TEST_F(CountdownTest, NothingStepsAfterTheEnd)
{
    setAndStart(1);
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(host.poll.enabled());
    const std::size_t counted = host.steps.size();
    // Pausing must leave Ended as it is; going to Paused or Running here would let the count go
    // below zero.
    engine.togglePause();
    EXPECT_EQ(engine.runState(), RunState::Ended);
    EXPECT_FALSE(host.poll.enabled());
    engine.timGOTimer();  // a stray poll event
    host.advance(10'000);
    EXPECT_EQ(host.steps.size(), counted);
    EXPECT_EQ(engine.state().Counter, 0);
    EXPECT_EQ(digits(), "0,0,0,0,0,0,");
}

TEST_F(CountdownTest, ResetStopsThePollRestoresColoursAndLetsTheSignalPlay)
{
    setAndStart(1);
    ASSERT_TRUE(runToEnd());
    host.advance(100);  // first sound
    engine.reset();
    EXPECT_EQ(engine.runState(), RunState::Idle);
    EXPECT_FALSE(host.poll.enabled());
    EXPECT_EQ(host.fontColour.at(countdown::ClockLabel::hour0), countdown::blue);
    EXPECT_EQ(host.background.at(countdown::ClockLabel::txtDOT), countdown::white);
    EXPECT_EQ(host.fill, countdown::white);
    EXPECT_EQ(host.outline, countdown::blue);
    // Reset does not cut the signal short: one sound came before it, and four more follow.
    host.advance(10'000);
    EXPECT_EQ(host.soundsAtMs.size(), 5u);
}

TEST_F(CountdownTest, StartRestartsThePollAndWhitensTheFill)
{
    host.fill = countdown::red;
    engine.sbSetClockChange(1);
    // Separates the start from the setting. Both the reference and the poll must be taken from the
    // start: 7 ms, and 7 + 10 = 17 ms for the first poll.
    host.advance(7);
    engine.startRun();
    EXPECT_EQ(host.fill, countdown::white);
    EXPECT_EQ(engine.state().ClockStart, FakeHost::startOfTime + 0.007);
    EXPECT_EQ(host.poll.dueMs(), 17);
}

}  // namespace
