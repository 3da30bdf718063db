#include "countdown.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace countdown {

namespace {

constexpr std::array allPlaces{Place::second0, Place::second1, Place::minute0,
                               Place::minute1, Place::hour0,   Place::hour1};

constexpr std::array allLabels{ClockLabel::hour0,   ClockLabel::hour1,   ClockLabel::minute0,
                               ClockLabel::minute1, ClockLabel::second0, ClockLabel::second1,
                               ClockLabel::txtDOT};

constexpr Phase normalPhase{blue, white, blue, false};

}  // namespace

Phase phaseFor(int counter)
{
    if (counter >= 0 && counter <= 299)
        return {yellow, red, red, false};
    if (counter == 300)
        return {yellow, red, red, true};
    if (counter >= 301 && counter <= 899)
        return {red, white, red, false};
    if (counter == 900)
        return {red, white, red, true};
    return normalPhase;
}

void Countdown::sbSetClockChange(int minutes)
{
    m_minutesSet = minutes;
    m_state.SS = 0;
    m_state.MM = truncatingRemainder(minutes, 60);
    m_state.HH = truncatingQuotient(minutes, 60);
    m_state.Counter = m_state.SS + m_state.MM * 60 + m_state.HH * 3600;
    ShowClockDisplay();
}

void Countdown::startRun()
{
    m_host.setRectangleFill(white);
    m_state.ClockStart = m_host.wallClockSeconds();
    // Off and on again, so the first poll's interval counts from this moment.
    m_host.timGO().setEnabled(false);
    m_host.timGO().setEnabled(true);
    m_runState = RunState::Running;
}

void Countdown::togglePause()
{
    Timer& poll = m_host.timGO();
    if (m_runState == RunState::Running) {
        poll.setEnabled(false);
        // A second that has already passed, but that the poll has not
        // counted yet, is counted before the pause, as the poll would within
        // its interval: the time left then lies within the second shown, so
        // every timer that takes the pause over shows this very second. One
        // reading of the clock for both: painting the counted second takes
        // time, and a later reading could lie past the next boundary.
        const double now = m_host.wallClockSeconds();
        while (m_runState == RunState::Running && secondHasPassed(now))
            countPassedSecond();
        if (m_runState != RunState::Running)
            return;
        m_pausedAt = now;
        m_runState = RunState::Paused;
    } else if (m_runState == RunState::Paused) {
        // Shift the reference by the time spent paused, so the run goes on
        // from where it stood, fraction of the current second included.
        m_state.ClockStart += m_host.wallClockSeconds() - m_pausedAt;
        poll.setEnabled(true);
        m_runState = RunState::Running;
    }
}

void Countdown::reset()
{
    m_host.timGO().setEnabled(false);
    m_runState = RunState::Idle;
    applyPhase(normalPhase);
}

double Countdown::secondsLeft() const
{
    if (m_runState == RunState::Paused)
        return m_state.Counter - (m_pausedAt - m_state.ClockStart);
    if (m_runState == RunState::Running)
        return runEndSeconds() - m_host.wallClockSeconds();
    return m_runState == RunState::Ended ? 0.0 : m_state.Counter;
}

void Countdown::jumpTo(int counter)
{
    State& s = m_state;
    s.Counter = counter;
    s.SS = truncatingRemainder(counter, 60);
    s.MM = truncatingRemainder(truncatingQuotient(counter, 60), 60);
    s.HH = truncatingQuotient(counter, 3600);
    ShowClockDisplay();
    applyPhase(phaseFor(counter));
}

void Countdown::adoptRun(double endSeconds)
{
    const double left = endSeconds - m_host.wallClockSeconds();
    const int counter = left > 0 ? static_cast<int>(std::ceil(left)) : 0;
    const bool live = m_runState == RunState::Running || m_runState == RunState::Paused;
    if (m_runState == RunState::Ended && counter == 0)
        return;
    // A running room behind the run (its clock stepped on, it slept, a new
    // offset brought the end nearer) counts the seconds it missed one per
    // poll, through the 15- and 5-minute marks and the end, ringing them as
    // a single timer does after a sleep; a jump would pass them in silence.
    const bool catchesUp = m_runState == RunState::Running && counter < m_state.Counter;
    if (!catchesUp && (!live || std::abs(counter - m_state.Counter) > 1)) {
        if (counter == 0) {
            jumpTo(0);
            m_host.timGO().setEnabled(false);
            m_runState = RunState::Ended;
            m_host.countdownEnded();
            return;
        }
        jumpTo(counter);
    }
    // The poll counts the next second when the wall clock passes ClockStart + 1.
    m_state.ClockStart = endSeconds - m_state.Counter;
    if (m_runState != RunState::Running) {
        m_host.timGO().setEnabled(false);
        m_host.timGO().setEnabled(true);
        m_runState = RunState::Running;
    }
}

void Countdown::adoptPause(double secondsLeft)
{
    if (secondsLeft <= 0) {
        adoptRun(m_host.wallClockSeconds());
        return;
    }
    const int counter = static_cast<int>(std::ceil(secondsLeft));
    // The office paused just after a boundary this room has not reached yet:
    // that second is shown live.
    if (m_runState == RunState::Running && m_state.Counter - counter == 1)
        HandleCounter();
    if (counter != m_state.Counter || m_runState == RunState::Idle || m_runState == RunState::Ended)
        jumpTo(counter);
    m_host.timGO().setEnabled(false);
    m_pausedAt = m_host.wallClockSeconds();
    m_state.ClockStart = m_pausedAt - (counter - secondsLeft);
    m_runState = RunState::Paused;
}

void Countdown::adoptSetting(int minutes)
{
    reset();
    sbSetClockChange(minutes);
}

void Countdown::timGOTimer()
{
    Timer& poll = m_host.timGO();
    poll.setEnabled(false);
    if (m_runState != RunState::Running)
        return;

    if (secondHasPassed())
        countPassedSecond();
    if (m_runState == RunState::Running)
        poll.setEnabled(true);
}

bool Countdown::secondHasPassed() const
{
    return secondHasPassed(m_host.wallClockSeconds());
}

bool Countdown::secondHasPassed(double now) const
{
    // Strict '>': a poll exactly one second after the reference counts that second.
    return !(m_state.ClockStart + 1.0 > now);
}

void Countdown::countPassedSecond()
{
    HandleCounter();
    m_state.ClockStart += 1.0;
    if (m_state.Counter <= 0) {
        armEndSignal();
        m_runState = RunState::Ended;
        m_host.countdownEnded();
    }
}

void Countdown::HandleCounter()
{
    State& s = m_state;
    s.Counter -= 1;
    s.SS = truncatingRemainder(s.Counter, 60);
    const int minutes = truncatingQuotient(s.Counter, 60);
    s.MM = truncatingRemainder(minutes, 60);
    s.HH = truncatingQuotient(minutes, 60);
    ShowClockDisplay();

    const Phase phase = phaseFor(s.Counter);
    if (phase.sound)
        m_host.playSystemSound();
    applyPhase(phase);
}

void Countdown::ShowClockDisplay()
{
    const State& s = m_state;
    const std::array values{truncatingQuotient(s.SS, 10), truncatingRemainder(s.SS, 10),
                            truncatingQuotient(s.MM, 10), truncatingRemainder(s.MM, 10),
                            truncatingQuotient(s.HH, 10), truncatingRemainder(s.HH, 10)};
    for (std::size_t i = 0; i < allPlaces.size(); ++i) {
        std::array<char, 12> text{};
        const auto end = std::to_chars(text.data(), text.data() + text.size(), values[i]).ptr;
        m_host.setDigitText(allPlaces[i], std::string_view(text.data(), end - text.data()));
    }
    for (const Place place : allPlaces)
        m_host.repaintNow(place);
}

void Countdown::applyPhase(const Phase& phase)
{
    for (const ClockLabel label : allLabels)
        m_host.setLabelFontColour(label, phase.digits);
    for (const ClockLabel label : allLabels)
        m_host.setLabelBackground(label, phase.background);
    m_host.setRectangleOutline(phase.outline);
    m_host.setRectangleFill(phase.background);
    // The digits are always drawn over the rectangle.
    m_host.sendRectangleToBack();
}

void Countdown::armEndSignal()
{
    Timer& beep = m_host.timBeep();
    beep.setEnabled(false);
    beep.setTag(endSignalSounds);
    // Every end signal sounds first shortly after zero, not only the first one.
    beep.setInterval(firstBeepDelayMs);
    beep.setEnabled(true);
}

void Countdown::timBeepTimer()
{
    Timer& beep = m_host.timBeep();
    beep.setEnabled(false);
    beep.setTag(beep.tag() - 1);
    beep.setInterval(beepSpacingMs);
    m_host.playSystemSound();
    if (beep.tag() > 0)
        beep.setEnabled(true);
}

}  // namespace countdown
