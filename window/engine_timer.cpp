/*
 * Sets the interval before the timer can start, and starts or stops it only when its state
 * changes.
 */
#include "engine_timer.h"

EngineTimer::EngineTimer(std::unique_ptr<WindowTimer> timer, int interval, bool enabled)
    : m_timer(std::move(timer))
{
    m_timer->setInterval(interval);
    if (enabled)
        m_timer->start();
}

void EngineTimer::setEnabled(bool on)
{
    if (on == m_timer->isActive())
        return;
    if (on)
        m_timer->start();
    else
        m_timer->stop();
}
