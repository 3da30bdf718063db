// The engine's entry points for a room that follows the exam office: a run
// adopted by its end time, a pause by its time left, a setting; and the
// office's own end time and time left that it publishes.

#include "countdown.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fakes/fake_host.h"

using countdown::Countdown;
using countdown::RunState;
using fakes::FakeHost;

namespace {

// Runs the countdown engine against a fake host, with the host's poll and beep handlers wired to
// the engine's two timer entry points and the clock set to 30 minutes. Tests move time with
// advance, then read the shown value, the state and the recorded sounds. Some pair an office with
// a room and pass the office's end time across; the others feed one room end times, pauses or
// settings directly. The host is declared before the engine because the engine is constructed from
// it, and the handlers capture this, so a copied Timer would still drive the first one.
struct Timer {
    FakeHost host;
    Countdown engine{host};
    Timer()
    {
        host.poll.handler = [this] { engine.timGOTimer(); };
        host.beep.handler = [this] { engine.timBeepTimer(); };
        engine.sbSetClockChange(30);
    }
};

TEST(AdoptTest, OfficeEndTimeAndTimeLeftFollowTheRun)
{
    Timer office;
    office.host.advance(250);
    const double startedAt = office.host.wallClockSeconds();
    office.engine.startRun();
    EXPECT_DOUBLE_EQ(office.engine.runEndSeconds(), startedAt + 1800);
    office.host.advance(61'400);
    // 61.4 s into 1800 leaves 1738.6 s; the same figure is expected again after five paused
    // seconds.
    EXPECT_NEAR(office.engine.secondsLeft(), 1800 - 61.4, 0.011);
    EXPECT_NEAR(office.engine.runEndSeconds(), startedAt + 1800, 0.011);
    office.engine.togglePause();
    office.host.advance(5'000);
    EXPECT_NEAR(office.engine.secondsLeft(), 1800 - 61.4, 0.011);
}

// Rooms whose clocks are off by seconds, the offset known: every poll shows
// the office's value, never more than one poll apart.
class ShiftedClock : public ::testing::TestWithParam<double> {};

TEST_P(ShiftedClock, RoomShowsTheOfficesSecond)
{
    const double roomMinusOffice = GetParam();
    Timer office;
    Timer room;
    room.host.jumpWallClock(roomMinusOffice);
    office.host.advance(137);
    room.host.advance(137);
    office.engine.startRun();
    // The end time is moved onto the room's clock: with the room 7 s ahead, the end is 7 s later
    // there too, so both have 1800 s left.
    room.engine.adoptRun(office.engine.runEndSeconds() + roomMinusOffice);
    int apart = 0;
    // 190,000 steps of 10 ms make 1900 s, which is 100 s beyond the end of the run, so the sounds
    // of the end signal are counted too.
    for (int step = 0; step < 1900 * 100; ++step) {
        office.host.advance(10);
        room.host.advance(10);
        if (office.host.shownValue() != room.host.shownValue())
            ++apart;
        ASSERT_LE(std::abs(office.host.shownValue() - room.host.shownValue()), 1) << step;
    }
    EXPECT_EQ(room.engine.runState(), RunState::Ended);
    EXPECT_EQ(room.host.soundsAtMs.size(), office.host.soundsAtMs.size());
    // Disagreeing for one poll at a boundary at most, of the 1800 boundaries.
    EXPECT_LE(apart, 1800);
}

INSTANTIATE_TEST_SUITE_P(Offsets, ShiftedClock, ::testing::Values(0.0, 7.0, -4.5, 10.0, -10.0));

struct LateJoin {
    const char* name;
    double secondsLeft;
    int shown;
    countdown::Rgb digits;
    int soundsInNextTwentySeconds;
};

class JoinLate : public ::testing::TestWithParam<LateJoin> {};

// The shown second is the time left rounded up: 890.5 shows 891. Joining at 905.2 passes 900 after
// 5.2 s, inside the 20 s window, so one sound is expected; joining at 299.3 shows 300 but expects
// none.
TEST_P(JoinLate, ShowsTheSecondAtOnceAndSoundsOnlyLiveBoundaries)
{
    const LateJoin& row = GetParam();
    Timer room;
    // Emptied first so that the check after adoptRun sees only sounds made by joining.
    room.host.soundsAtMs.clear();
    room.engine.adoptRun(room.host.wallClockSeconds() + row.secondsLeft);
    EXPECT_EQ(room.host.shownValue(), row.shown);
    EXPECT_EQ(room.host.fontColour[countdown::ClockLabel::second1], row.digits);
    EXPECT_TRUE(room.host.soundsAtMs.empty());
    room.host.advance(20'000);
    EXPECT_EQ(static_cast<int>(room.host.soundsAtMs.size()), row.soundsInNextTwentySeconds);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, JoinLate,
    ::testing::Values(LateJoin{"after_15_minutes_red_and_silent", 890.5, 891, countdown::red, 0},
                      LateJoin{"just_before_15_minutes_sounds_it_live", 905.2, 906,
                               countdown::blue, 1},
                      LateJoin{"at_4_59_no_5_minute_sound", 299.3, 300, countdown::yellow, 0},
                      LateJoin{"long_before_any_boundary", 1500.0, 1500, countdown::blue, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An end 42 s in the past shows zero rather than a negative time, and the host records one end
// although nothing sounds.
TEST(AdoptTest, EndTimePassedShowsZeroWithoutTheEndSignal)
{
    Timer room;
    room.engine.adoptRun(room.host.wallClockSeconds() - 42);
    EXPECT_EQ(room.host.shownValue(), 0);
    EXPECT_EQ(room.engine.runState(), RunState::Ended);
    EXPECT_EQ(room.host.endedAtMs.size(), 1u);
    room.host.advance(10'000);
    EXPECT_TRUE(room.host.soundsAtMs.empty());
}

TEST(AdoptTest, RunReachingZeroLiveSoundsTheEndSignal)
{
    Timer room;
    room.engine.adoptRun(room.host.wallClockSeconds() + 3.5);
    room.host.advance(20'000);
    EXPECT_EQ(room.host.shownValue(), 0);
    EXPECT_EQ(static_cast<int>(room.host.soundsAtMs.size()), Countdown::endSignalSounds);
}

TEST(AdoptTest, SameRunAgainNeitherJumpsNorSounds)
{
    Timer room;
    const double end = room.host.wallClockSeconds() + 910.4;
    room.engine.adoptRun(end);
    room.host.advance(3'000);
    // The count of steps must not change when the same end time is adopted twice.
    const auto steps = room.host.steps.size();
    room.engine.adoptRun(end);  // heard again after a reconnection
    EXPECT_EQ(room.host.steps.size(), steps);
    // 33 s after joining, 877.4 s are left and 878 is shown; 900 was passed once, hence the single
    // sound.
    room.host.advance(30'000);
    EXPECT_EQ(room.host.soundsAtMs.size(), 1u);  // 900, shown live
    EXPECT_EQ(room.host.shownValue(), static_cast<int>(std::ceil(end - room.host.wallClockSeconds())));
}

TEST(AdoptTest, PauseStandsStillAndTheRunGoesOnFromIt)
{
    Timer room;
    room.engine.adoptRun(room.host.wallClockSeconds() + 600);
    room.host.advance(10'300);
    room.engine.adoptPause(589.7);
    EXPECT_EQ(room.engine.runState(), RunState::Paused);
    EXPECT_EQ(room.host.shownValue(), 590);
    room.host.advance(60'000);
    EXPECT_EQ(room.host.shownValue(), 590);
    EXPECT_NEAR(room.engine.secondsLeft(), 589.7, 1e-6);
    // The end is worked out afresh from the present clock, since the first end time has lost the
    // 60 s spent paused.
    room.engine.adoptRun(room.host.wallClockSeconds() + 589.7);
    EXPECT_EQ(room.host.shownValue(), 590);
    // 589.7 less 0.71 leaves 588.99, which rounds up to 589.
    room.host.advance(710);
    EXPECT_EQ(room.host.shownValue(), 589);
}

TEST(AdoptTest, PauseHeardBeforeJoiningShowsTheTimeLeft)
{
    Timer room;
    room.engine.adoptPause(1234.5);
    EXPECT_EQ(room.engine.runState(), RunState::Paused);
    EXPECT_EQ(room.host.shownValue(), 1235);
    room.host.advance(5'000);
    EXPECT_EQ(room.host.shownValue(), 1235);
}

TEST(AdoptTest, SettingStopsTheRunAndShowsTheMinutes)
{
    Timer room;
    room.engine.adoptRun(room.host.wallClockSeconds() + 200);
    room.engine.adoptSetting(45);
    EXPECT_EQ(room.engine.runState(), RunState::Idle);
    EXPECT_EQ(room.host.shownValue(), 45 * 60);
    EXPECT_EQ(room.host.fontColour[countdown::ClockLabel::second1], countdown::blue);
    // Time passes here to show that the adopted run no longer moves the clock from 2700.
    room.host.advance(5'000);
    EXPECT_EQ(room.host.shownValue(), 45 * 60);
}

}  // namespace
