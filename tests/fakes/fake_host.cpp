/*
 * Simulates the countdown's display, sound, clock and two timers on one millisecond counter that
 * moves only when a test or a simulated paint moves it. Advancing it calls the handlers of the
 * timers that fall due, and display calls made meanwhile are stored and logged. A display update
 * is recorded in two stages: repainting the last digit adds a step with value and time, and
 * sending the rectangle to the back completes it with the colours set by then.
 */
#include "fake_host.h"

#include <algorithm>

namespace fakes {

using countdown::ClockLabel;
using countdown::Place;

// Enabling a timer that already runs does not put off its due time.
void FakeTimer::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on)
        m_dueMs = m_host.nowMs() + m_interval;
}

// On a running timer this starts the wait anew, even with an unchanged interval: enabled at 0 with
// 10 ms and set to 10 again at 4, it falls due at 14.
void FakeTimer::setInterval(int milliseconds)
{
    m_interval = milliseconds;
    if (m_enabled)
        m_dueMs = m_host.nowMs() + m_interval;
}

FakeHost::FakeHost()
{
    // shownValue() parses these texts with std::stoi, which throws on an empty one.
    for (const Place p : {Place::second0, Place::second1, Place::minute0, Place::minute1,
                          Place::hour0, Place::hour1})
        text[p] = "0";
    for (int i = 0; i <= static_cast<int>(ClockLabel::txtDOT); ++i) {
        fontColour[static_cast<ClockLabel>(i)] = countdown::blue;
        background[static_cast<ClockLabel>(i)] = countdown::white;
    }
}

// Firing does not move a timer's due time, so the handler must re-arm or disable its timer;
// otherwise it stays due at the same moment. With equal due times poll goes first.
void FakeHost::advance(std::int64_t ms)
{
    const std::int64_t until = m_nowMs + ms;
    for (;;) {
        FakeTimer* next = nullptr;
        for (FakeTimer* t : {&poll, &beep}) {
            if (t->enabled() && t->handler && (!next || t->dueMs() < next->dueMs()))
                next = t;
        }
        if (!next)
            break;
        // A timer overdue after busy() fires now, not in the past. With a latency of 3, one due at
        // 10 fires at 13, and advance(12) from 0 leaves it pending.
        const std::int64_t at = std::max(next->dueMs() + m_latencyMs, m_nowMs);
        if (at > until)
            break;
        m_nowMs = at;
        next->handler();
    }
    m_nowMs = until;
}

// Steps of 1 ms let pred be checked between them; if it holds at the start, no time passes.
bool FakeHost::advanceUntil(const std::function<bool()>& pred, std::int64_t limitMs)
{
    const std::int64_t until = m_nowMs + limitMs;
    while (!pred() && m_nowMs < until)
        advance(1);
    return pred();
}

void FakeHost::setDigitText(Place place, std::string_view value)
{
    text[place] = std::string(value);
    log.push_back("text " + std::to_string(static_cast<int>(place)) + " " + text[place]);
}

void FakeHost::repaintNow(Place place)
{
    log.push_back("repaint " + std::to_string(static_cast<int>(place)));
    m_nowMs += paintMs;
    // hour1 counts as the last digit painted, so the other texts must be set before it.
    if (place == Place::hour1)
        steps.push_back(Step{shownValue(), m_nowMs, false, false, {}, {}, {}, {}});
}

void FakeHost::setLabelFontColour(ClockLabel label, countdown::Rgb colour)
{
    fontColour[label] = colour;
    log.push_back("font " + std::to_string(static_cast<int>(label)));
}

void FakeHost::setLabelBackground(ClockLabel label, countdown::Rgb colour)
{
    background[label] = colour;
    log.push_back("background " + std::to_string(static_cast<int>(label)));
}

void FakeHost::sendRectangleToBack()
{
    log.push_back("back");
    // Only the first call after an update records colours; later ones are just logged.
    if (!steps.empty() && !steps.back().coloured) {
        Step& s = steps.back();
        s.coloured = true;
        // The colon is the last label to be coloured: it stands for all seven.
        s.digits = fontColour.at(ClockLabel::txtDOT);
        s.background = background.at(ClockLabel::txtDOT);
        s.fill = fill;
        s.outline = outline;
        s.labelsAgree = std::all_of(fontColour.begin(), fontColour.end(),
                                    [&](const auto& kv) { return kv.second == s.digits; }) &&
                        std::all_of(background.begin(), background.end(),
                                    [&](const auto& kv) { return kv.second == s.background; });
    }
}

void FakeHost::playSystemSound()
{
    soundsAtMs.push_back(m_nowMs);
}

double FakeHost::wallClockSeconds() const
{
    return startOfTime + static_cast<double>(m_nowMs) / 1000.0 + m_wallShift;
}

// Texts reading 01:30:05 give 3600 + 1800 + 5 = 5405.
int FakeHost::shownValue() const
{
    const auto digit = [this](Place p) { return std::stoi(text.at(p)); };
    const int hours = digit(Place::hour0) * 10 + digit(Place::hour1);
    const int minutes = digit(Place::minute0) * 10 + digit(Place::minute1);
    const int seconds = digit(Place::second0) * 10 + digit(Place::second1);
    return hours * 3600 + minutes * 60 + seconds;
}

}  // namespace fakes
