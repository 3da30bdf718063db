/*
 * Sets up a named `QTimer` and starts or stops it on request.
 */
#include "qt_timer.h"

QtTimer::QtTimer(QObject* owner, const char* name, int interval, bool enabled) : m_timer(owner)
{
    m_timer.setObjectName(QString::fromLatin1(name));
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    if (enabled)
        m_timer.start();
}

void QtTimer::setEnabled(bool on)
{
    // Starting an active timer again would begin its interval anew.
    if (on == m_timer.isActive())
        return;
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}
