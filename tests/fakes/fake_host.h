#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host.h"

namespace fakes {

class FakeHost;

// A timer driven by the fake time: due one interval after it is enabled.
class FakeTimer final : public countdown::Timer {
public:
    explicit FakeTimer(const FakeHost& host, int interval) : m_host(host), m_interval(interval) {}

    bool enabled() const override { return m_enabled; }
    void setEnabled(bool on) override;
    int interval() const override { return m_interval; }
    void setInterval(int milliseconds) override;
    int tag() const override { return m_tag; }
    void setTag(int tag) override { m_tag = tag; }

    std::int64_t dueMs() const { return m_dueMs; }
    std::function<void()> handler;

private:
    const FakeHost& m_host;
    bool m_enabled = false;
    int m_interval;
    int m_tag = 0;
    std::int64_t m_dueMs = 0;
};

// One fake time moves both the wall clock and the timers; jumpWallClock moves
// the wall clock alone (a clock set by hand), busy() moves time without letting
// timers fire (a machine too busy to run the event loop, or asleep).
class FakeHost final : public countdown::Host {
public:
    // Where real clocks are, so floating-point rounding is the real one.
    static constexpr double startOfTime = 1.8e9;

    // One display update: the value shown and, once the phase has been
    // applied after it, the colours of the clock.
    struct Step {
        int counter;  // decoded from the six digit texts
        std::int64_t atMs;
        bool coloured = false;
        bool labelsAgree = false;  // all seven clock labels in the same colours
        countdown::Rgb digits, background, fill, outline;
    };

    FakeHost();

    // Fires every timer that falls due up to now + ms, in time order.
    void advance(std::int64_t ms);
    // Advances until pred() holds or limitMs has passed; returns pred().
    bool advanceUntil(const std::function<bool()>& pred, std::int64_t limitMs);
    void busy(std::int64_t ms) { m_nowMs += ms; }
    void jumpWallClock(double seconds) { m_wallShift += seconds; }
    // Extra lateness added to every timer event (a loaded machine).
    void setTimerLatency(int ms) { m_latencyMs = ms; }

    std::int64_t nowMs() const { return m_nowMs; }
    // How long each digit's paint takes (a busy machine): time moves on
    // within the engine's step, no timer firing meanwhile.
    int paintMs = 0;

    // Host
    void setDigitText(countdown::Place place, std::string_view text) override;
    void repaintNow(countdown::Place place) override;
    void setLabelFontColour(countdown::ClockLabel label, countdown::Rgb colour) override;
    void setLabelBackground(countdown::ClockLabel label, countdown::Rgb colour) override;
    void setRectangleOutline(countdown::Rgb colour) override { outline = colour; }
    void setRectangleFill(countdown::Rgb colour) override { fill = colour; }
    void sendRectangleToBack() override;
    void playSystemSound() override;
    double wallClockSeconds() const override;
    countdown::Timer& timGO() override { return poll; }
    countdown::Timer& timBeep() override { return beep; }
    void countdownEnded() override { endedAtMs.push_back(m_nowMs); }

    FakeTimer poll{*this, 10};
    FakeTimer beep{*this, 10};

    std::map<countdown::Place, std::string> text;
    std::map<countdown::ClockLabel, countdown::Rgb> fontColour;
    std::map<countdown::ClockLabel, countdown::Rgb> background;
    countdown::Rgb fill = countdown::white;
    countdown::Rgb outline = countdown::blue;

    std::vector<std::string> log;  // every display call, in order
    std::vector<Step> steps;       // one entry per display update
    std::vector<std::int64_t> soundsAtMs;
    std::vector<std::int64_t> endedAtMs;

    // The value the six digit texts show.
    int shownValue() const;

private:
    std::int64_t m_nowMs = 0;
    double m_wallShift = 0.0;
    int m_latencyMs = 0;
};

}  // namespace fakes
