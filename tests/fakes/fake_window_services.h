#pragma once

// The window's services for window tests: one fake time that moves the
// window's clock and fires its timers in time order, a speaker, a web page
// opener and a screen keeper that record, and the announcements meant for
// the system's screen readers. Time moves only when a test moves it, so each
// second a run counts is one the test made, however slow the machine.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tform9.h"
#include "window_timer.h"

namespace fakes {

class FakeTime {
    class Timer;

public:
    // Where real clocks are, so floating-point rounding is the real one.
    static constexpr double startOfTime = 1.8e9;

    explicit FakeTime(double startSeconds = startOfTime) : m_startSeconds(startSeconds) {}
    FakeTime(const FakeTime&) = delete;
    FakeTime& operator=(const FakeTime&) = delete;
    ~FakeTime()
    {
        for (Timer* timer : m_timers)
            timer->m_time = nullptr;
    }

    // UTC seconds.
    double wallClockSeconds() const { return m_startSeconds + m_nowMs / 1000.0 + m_shift; }
    qint64 wallClockMs() const { return std::llround(wallClockSeconds() * 1000.0); }
    // Time moved by advance() since the start; the wall clock's jumps aside.
    std::int64_t elapsedMs() const { return m_nowMs; }

    // Moves the clock and the timers on by `ms`, firing each timer at the
    // moment it falls due, in time order.
    void advance(std::int64_t ms) { advanceUntil({}, ms); }
    // The same, stopping at the moment of a firing once `done` holds; at
    // most `limitMs`. Returns whether `done` holds.
    bool advanceUntil(const std::function<bool()>& done, std::int64_t limitMs)
    {
        const std::int64_t end = m_nowMs + limitMs;
        for (;;) {
            if (done && done())
                return true;
            Timer* next = nullptr;
            for (Timer* timer : m_timers)
                if (timer->m_active && timer->m_dueMs <= end &&
                    (!next || timer->m_dueMs < next->m_dueMs ||
                     (timer->m_dueMs == next->m_dueMs && timer->m_order < next->m_order)))
                    next = timer;
            if (!next)
                break;
            m_nowMs = std::max(m_nowMs, next->m_dueMs);
            if (next->m_singleShot) {
                next->m_active = false;
            } else {
                next->m_dueMs += std::max(next->m_interval, 1);
                next->m_order = ++m_order;
            }
            // The timeout may delete its own timer.
            const std::function<void()> timeout = next->m_timeout;
            const bool once = next->m_callLater;
            timeout();
            if (once)
                std::erase_if(m_calls, [next](const std::unique_ptr<Timer>& call) {
                    return call.get() == next;
                });
        }
        m_nowMs = end;
        return done && done();
    }

    // Moves the wall clock alone: a clock set by hand, a machine that slept
    // (its timers stood still meanwhile).
    void jumpClock(double seconds) { m_shift += seconds; }

    WindowTimerFactory windowTimers()
    {
        return [this](QObject* owner, const QString& name, bool singleShot,
                      std::function<void()> timeout) -> std::unique_ptr<WindowTimer> {
            return std::make_unique<Timer>(*this, owner, name, singleShot, std::move(timeout));
        };
    }
    CallLater callLater()
    {
        return [this](std::chrono::milliseconds delay, QObject* context, std::function<void()> call) {
            QPointer<QObject> guard(context);
            auto timer = std::make_unique<Timer>(*this, nullptr, QString(), true,
                                                 [guard, call = std::move(call)] {
                                                     if (guard)
                                                         call();
                                                 });
            timer->m_callLater = true;
            timer->start(int(delay.count()));
            m_calls.push_back(std::move(timer));
        };
    }

    // The window's timer of this name (under `owner`, if given). A name no
    // timer has is a broken test, not a failed check: it ends the program.
    WindowTimer& timer(const char* name, const QObject* owner = nullptr) const
    {
        for (Timer* timer : m_timers)
            if (timer->m_name == QLatin1String(name) && (!owner || timer->m_owner == owner))
                return *timer;
        qFatal("no timer named %s", name);
    }

private:
    class Timer final : public WindowTimer {
    public:
        Timer(FakeTime& time, QObject* owner, const QString& name, bool singleShot,
              std::function<void()> timeout)
            : m_time(&time), m_owner(owner), m_name(name), m_timeout(std::move(timeout)),
              m_singleShot(singleShot)
        {
            m_time->m_timers.push_back(this);
        }
        ~Timer() override
        {
            if (m_time)
                std::erase(m_time->m_timers, this);
        }

        bool isActive() const override { return m_active; }
        void start() override
        {
            m_active = true;
            m_dueMs = m_time->m_nowMs + m_interval;
            m_order = ++m_time->m_order;
        }
        void start(int milliseconds) override
        {
            m_interval = milliseconds;
            start();
        }
        void stop() override { m_active = false; }
        int interval() const override { return m_interval; }
        void setInterval(int milliseconds) override
        {
            m_interval = milliseconds;
            if (m_active)
                start();
        }

    private:
        friend class FakeTime;
        FakeTime* m_time;
        QPointer<QObject> m_owner;
        QString m_name;
        std::function<void()> m_timeout;
        bool m_singleShot;
        bool m_callLater = false;
        bool m_active = false;
        int m_interval = 0;
        std::int64_t m_dueMs = 0;
        std::uint64_t m_order = 0;
    };

    double m_startSeconds;
    std::int64_t m_nowMs = 0;
    double m_shift = 0.0;
    std::uint64_t m_order = 0;
    std::vector<Timer*> m_timers;
    std::vector<std::unique_ptr<Timer>> m_calls;
};

// The window's services on one fake time, with what the window asked of the
// machine recorded.
struct FakeWindowServices {
    explicit FakeWindowServices(double startSeconds = FakeTime::startOfTime) : time(startSeconds) {}

    FakeTime time;
    std::vector<double> soundsAt;  // the wall clock at each sound
    QList<QUrl> opened;            // web pages
    QStringList announced;         // to the system's screen readers
    int screenHolds = 0;
    int screenReleases = 0;
    int soundPreparations = 0;

    // A busy machine: time passes between two readings of the clock in one
    // step of the window's (this much at each reading), no timer firing.
    int msPerClockReading = 0;

    int sounds() const { return int(soundsAt.size()); }

    // Valid while this object lives; the window must go first.
    WindowServices services()
    {
        WindowServices s{[this] {
                             time.jumpClock(msPerClockReading / 1000.0);
                             return time.wallClockSeconds();
                         },
                         [this] { soundsAt.push_back(time.wallClockSeconds()); },
                         [this](QWidget*, const QUrl& page) { opened.append(page); },
                         [this](std::uintptr_t, std::u16string_view text) {
                             announced.append(QString::fromUtf16(text.data(), qsizetype(text.size())));
                         }};
        s.holdScreen = [this] { ++screenHolds; };
        s.releaseScreen = [this] { ++screenReleases; };
        s.prepareSystemSound = [this] { ++soundPreparations; };
        s.makeTimer = time.windowTimers();
        s.callLater = time.callLater();
        return s;
    }
};

}  // namespace fakes
