#pragma once

#include "host.h"

namespace countdown {

// Seconds left and their split; Counter == HH * 3600 + MM * 60 + SS always holds.
struct State {
    int Counter = 0;
    int HH = 0;
    int MM = 0;
    int SS = 0;
    double ClockStart = 0.0;  // wall-clock seconds at START plus the seconds counted since
};

enum class RunState { Idle, Running, Paused, Ended };

// The colours and sound of the clock for one value of Counter.
struct Phase {
    Rgb digits;
    Rgb background;  // of the labels and the rectangle's fill alike
    Rgb outline;
    bool sound = false;
};

Phase phaseFor(int counter);

// Integer division truncated toward zero and its remainder with the dividend's
// sign: -1 / 60 is 0 and -1 mod 60 is -1.
constexpr int truncatingQuotient(int dividend, int divisor) { return dividend / divisor; }
constexpr int truncatingRemainder(int dividend, int divisor) { return dividend % divisor; }

// The countdown: the time left, its digits, the one-second tick against the
// wall clock, the colour phases and the sounds. It reaches the window only
// through Host; the window forwards its timer events and button presses here.
class Countdown {
public:
    static constexpr int pollIntervalMs = 10;
    static constexpr int firstBeepDelayMs = 10;
    static constexpr int beepSpacingMs = 1500;
    static constexpr int endSignalSounds = 5;

    explicit Countdown(Host& host) : m_host(host) {}

    // Applies the minute setting: the time left becomes that many minutes.
    void sbSetClockChange(int minutes);
    // The minutes last set, from which a run starts.
    int minutesSet() const { return m_minutesSet; }

    // START: a run begins now from the time left of the last setting.
    void startRun();

    // PAUSE and RESUME. The time left stands still while paused; once the run
    // has ended the toggle does nothing, so nothing counts below zero.
    void togglePause();

    // RESET: the poll stops and the clock gets back the layout's colours.
    // An end signal that is playing plays on.
    void reset();

    void timGOTimer();
    void timBeepTimer();

    // Another timer's run taken over, as a room follows the exam office. The
    // time is given on this host's wall clock. A jump to the right second
    // plays no sound: only the seconds shown live sound, so a room that joins
    // late is silent until its next boundary. A change of one second or less
    // to a running clock only moves the reference, and the poll shows that
    // second as its own, sound included.
    void adoptRun(double endSeconds);
    void adoptPause(double secondsLeft);
    // The setting taken over: as RESET and a new position of the scroll bar.
    void adoptSetting(int minutes);
    // The setting where the time left does not tell it: a run taken over, a
    // scroll bar's position not yet applied. Changes nothing shown.
    void setMinutesSet(int minutes) { m_minutesSet = minutes; }

    // Where the run stands, for the office to publish: the wall-clock time
    // the run reaches zero (while running), the time left with its fraction
    // (running or paused).
    double runEndSeconds() const { return m_state.ClockStart + m_state.Counter; }
    double secondsLeft() const;

    const State& state() const { return m_state; }
    RunState runState() const { return m_runState; }

private:
    bool secondHasPassed() const;
    bool secondHasPassed(double now) const;
    // The poll's step: the next second shown, and the end at zero.
    void countPassedSecond();
    void HandleCounter();
    void ShowClockDisplay();
    void applyPhase(const Phase& phase);
    void armEndSignal();
    void jumpTo(int counter);

    Host& m_host;
    State m_state;
    RunState m_runState = RunState::Idle;
    double m_pausedAt = 0.0;
    int m_minutesSet = 0;
};

}  // namespace countdown
