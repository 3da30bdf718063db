#pragma once

#include <QTimer>

#include "host.h"

// A countdown timer on a QTimer: precise, so the beep spacing holds, and
// enabling an enabled timer leaves its running interval alone (QTimer::start
// would restart it).
class QtTimer final : public countdown::Timer {
public:
    QtTimer(QObject* owner, const char* name, int interval, bool enabled);

    bool enabled() const override { return m_timer.isActive(); }
    void setEnabled(bool on) override;
    int interval() const override { return m_timer.interval(); }
    void setInterval(int milliseconds) override { m_timer.setInterval(milliseconds); }
    int tag() const override { return m_tag; }
    void setTag(int tag) override { m_tag = tag; }

    QTimer& timer() { return m_timer; }

private:
    QTimer m_timer;
    int m_tag = 0;
};
