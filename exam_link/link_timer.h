#pragma once

// The session's timers behind a small interface, so that its tests drive
// them with the same fake time as its clock; the program's are QTimers.

#include <QTimer>
#include <functional>
#include <memory>

namespace exam_link {

class LinkTimer {
public:
    virtual ~LinkTimer() = default;
    // Starts, or starts again, `ms` from now.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Makes a timer that calls `timeout` once (`singleShot`) or every interval.
using TimerFactory =
    std::function<std::unique_ptr<LinkTimer>(std::function<void()> timeout, bool singleShot)>;

class QtLinkTimer final : public LinkTimer {
public:
    QtLinkTimer(std::function<void()> timeout, bool singleShot)
    {
        m_timer.setSingleShot(singleShot);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(timeout));
    }
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

inline std::unique_ptr<LinkTimer> qtLinkTimer(std::function<void()> timeout, bool singleShot)
{
    return std::make_unique<QtLinkTimer>(std::move(timeout), singleShot);
}

}  // namespace exam_link
