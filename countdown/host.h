#pragma once

#include <cstdint>
#include <string_view>

namespace countdown {

// The six digit places of the clock; suffix 0 is the tens digit, 1 the ones.
enum class Place { second0, second1, minute0, minute1, hour0, hour1 };

// The seven clock labels whose colours follow the phase: the six places and the colon.
enum class ClockLabel { hour0, hour1, minute0, minute1, second0, second1, txtDOT };

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb blue{0, 0, 255};
inline constexpr Rgb red{255, 0, 0};
inline constexpr Rgb yellow{255, 255, 0};
inline constexpr Rgb white{255, 255, 255};
inline constexpr Rgb aqua{0, 255, 255};
inline constexpr Rgb lime{0, 255, 0};

// A one-shot timer as the window offers it: it fires only while enabled, and
// enabling a disabled timer starts its interval afresh. Enabling an enabled
// timer, or disabling a disabled one, does nothing. Its Tag is a free integer
// the engine uses to count the end signal's sounds.
class Timer {
public:
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual int interval() const = 0;
    virtual void setInterval(int milliseconds) = 0;
    virtual int tag() const = 0;
    virtual void setTag(int tag) = 0;

protected:
    ~Timer() = default;
};

// What the countdown needs from the screen, the timers, the clock and the
// speaker. The window implements it with Qt; the tests implement it with fakes.
class Host {
public:
    virtual void setDigitText(Place place, std::string_view text) = 0;
    virtual void repaintNow(Place place) = 0;  // painted before it returns

    virtual void setLabelFontColour(ClockLabel label, Rgb colour) = 0;
    virtual void setLabelBackground(ClockLabel label, Rgb colour) = 0;
    virtual void setRectangleOutline(Rgb colour) = 0;
    virtual void setRectangleFill(Rgb colour) = 0;
    virtual void sendRectangleToBack() = 0;

    virtual void playSystemSound() = 0;  // returns at once, never waits for the sound

    virtual double wallClockSeconds() const = 0;  // UTC seconds

    virtual Timer& timGO() = 0;    // the 10 ms poll
    virtual Timer& timBeep() = 0;  // the end signal's sounds

    // The step to zero has run and the end signal is armed: nothing counts
    // any more until the next start.
    virtual void countdownEnded() = 0;

protected:
    ~Host() = default;
};

// UTC seconds from the system clock at millisecond resolution. A UTC reading
// does not jump when daylight saving time or the time zone changes.
double systemWallClockSeconds();

}  // namespace countdown
