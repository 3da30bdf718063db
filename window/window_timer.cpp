/*
 * Adapts QTimer to the window's timer interface: the factory hands the caller a wrapper whose
 * timeouts run the given callback from the event loop, while one-off delayed calls need no
 * wrapper.
 */
#include "window_timer.h"

#include <QTimer>

namespace {

// Precise: the poll and the beep spacing hold to the millisecond.
class QtWindowTimer final : public WindowTimer {
public:
    QtWindowTimer(QObject* owner, const QString& name, bool singleShot,
                  std::function<void()> timeout)
        : m_timer(owner)
    {
        m_timer.setObjectName(name);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(singleShot);
        // No context object is given, so the callback stays connected until m_timer is destroyed;
        // whatever it captures must live as long.
        QObject::connect(&m_timer, &QTimer::timeout, std::move(timeout));
    }

    bool isActive() const override { return m_timer.isActive(); }
    void start() override { m_timer.start(); }
    void start(int milliseconds) override { m_timer.start(milliseconds); }
    void stop() override { m_timer.stop(); }
    int interval() const override { return m_timer.interval(); }
    void setInterval(int milliseconds) override { m_timer.setInterval(milliseconds); }

private:
    // A member that also has a QObject parent: destroyed first, it leaves the owner's children,
    // but an owner destroyed first would delete it in place.
    QTimer m_timer;
};

}  // namespace

std::unique_ptr<WindowTimer> qtWindowTimer(QObject* owner, const QString& name, bool singleShot,
                                           std::function<void()> timeout)
{
    return std::make_unique<QtWindowTimer>(owner, name, singleShot, std::move(timeout));
}

void qtCallLater(std::chrono::milliseconds delay, QObject* context, std::function<void()> call)
{
    QTimer::singleShot(delay, context, std::move(call));
}
