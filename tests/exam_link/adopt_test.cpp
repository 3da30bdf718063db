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
    room.engine.adoptRun(office.engine.runEndSeconds() + roomMinusOffice);
    int apart = 0;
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

TEST_P(JoinLate, ShowsTheSecondAtOnceAndSoundsOnlyLiveBoundaries)
{
    const LateJoin& row = GetParam();
    Timer room;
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
    const auto steps = room.host.steps.size();
    room.engine.adoptRun(end);  // heard again after a reconnection
    EXPECT_EQ(room.host.steps.size(), steps);
    room.host.advance(30'000);
    EXPECT_EQ(room.host.soundsAtMs.size(), 1u);  // 900, shown live
    EXPECT_EQ(room.host.shownValue(), static_cast<int>(std::ceil(end - room.host.wallClockSeconds())));
}

// A running room whose clock stepped on past two marks (the room's clock
// set, the PC woken from sleep) hears the run again, say after a new offset,
// before its poll has counted the seconds it missed: it counts them through
// and rings both marks, as a single timer does, instead of jumping past them.
TEST(AdoptTest, RunningRoomBehindTheRunRingsTheMarksItCatchesUpThrough)
{
    Timer room;
    const double end = room.host.wallClockSeconds() + 905.5;
    room.engine.adoptRun(end);
    room.host.advance(2'000);
    room.host.soundsAtMs.clear();
    room.host.jumpWallClock(607.0);  // 298 s left, the poll not yet run
    room.engine.adoptRun(end);
    room.host.advance(10'000);  // a second a poll: 607 of them
    EXPECT_EQ(room.host.soundsAtMs.size(), 2u);  // 900 and 300
    EXPECT_EQ(room.host.shownValue(), static_cast<int>(std::ceil(end - room.host.wallClockSeconds())));
    EXPECT_EQ(room.host.fontColour[countdown::ClockLabel::second1], countdown::yellow);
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
    room.engine.adoptRun(room.host.wallClockSeconds() + 589.7);
    EXPECT_EQ(room.host.shownValue(), 590);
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
    room.host.advance(5'000);
    EXPECT_EQ(room.host.shownValue(), 45 * 60);
}

// PAUSE clicked a few ms after a second's boundary, before the office's poll
// has counted that second (or, on a busy machine, two seconds): the office
// and a room that takes the pause over show the same second while paused
// and after RESUME.
class PauseAfterBoundary : public ::testing::TestWithParam<int> {};

TEST_P(PauseAfterBoundary, OfficeAndRoomShowTheSameSecond)
{
    const int lateMs = GetParam();
    Timer office;
    Timer room;
    office.engine.startRun();
    room.engine.adoptRun(office.engine.runEndSeconds());
    office.host.advance(990);  // the polls so far count nothing
    room.host.advance(990);
    office.host.busy(10 + lateMs);  // past the boundary, the poll not yet run
    room.host.advance(10 + lateMs);
    office.engine.togglePause();
    room.engine.adoptPause(office.engine.secondsLeft());
    const int expected = 1800 - (1000 + lateMs) / 1000;
    EXPECT_EQ(office.host.shownValue(), expected);
    EXPECT_EQ(room.host.shownValue(), expected);
    office.host.advance(7'000);
    room.host.advance(7'000);
    EXPECT_EQ(office.host.shownValue(), room.host.shownValue());
    office.engine.togglePause();
    room.engine.adoptRun(office.engine.runEndSeconds());
    // Read half-way between the office's boundaries, for ten seconds.
    const double fraction = office.engine.secondsLeft() - std::floor(office.engine.secondsLeft());
    const auto toMiddle = static_cast<std::int64_t>(std::llround(fraction * 1000)) + 500;
    office.host.advance(toMiddle % 1000);
    room.host.advance(toMiddle % 1000);
    for (int second = 0; second < 10; ++second) {
        EXPECT_EQ(office.host.shownValue(), room.host.shownValue()) << "second " << second;
        office.host.advance(1000);
        room.host.advance(1000);
    }
}

// PAUSE clicked at every ms across a boundary while each digit's paint takes
// 4 ms: counting the passed second before the pause paints it, and the clock
// may cross the next boundary meanwhile. The time left the office publishes
// still lies within the second it shows, so a room shows that second too.
TEST(AdoptTest, PauseWhilePaintingIsSlowKeepsTheSecondShown)
{
    for (int atMs = 1950; atMs <= 2050; ++atMs) {
        SCOPED_TRACE("PAUSE at " + std::to_string(atMs) + " ms");
        Timer office;
        Timer room;
        office.host.paintMs = 4;
        office.engine.startRun();
        office.host.busy(atMs);  // no poll has run: PAUSE counts the seconds passed
        office.engine.togglePause();
        const int shown = office.host.shownValue();
        const double left = office.engine.secondsLeft();
        EXPECT_GT(left, shown - 1);
        EXPECT_LE(left, shown);
        room.engine.adoptPause(left);
        EXPECT_EQ(room.host.shownValue(), shown);
    }
}

// 0 to 15 ms after the boundary, and a machine busy for two seconds more.
INSTANTIATE_TEST_SUITE_P(MsAfterBoundary, PauseAfterBoundary,
                         ::testing::Values(0, 1, 2, 5, 9, 10, 12, 15, 2'004));

}  // namespace
