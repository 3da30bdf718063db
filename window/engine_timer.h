#pragma once

#include <memory>

#include "host.h"
#include "window_timer.h"

// A countdown timer on one of the window's timers: enabling an enabled timer
// leaves its running interval alone (starting a running QTimer would start
// it again).
class EngineTimer final : public countdown::Timer {
public:
    EngineTimer(std::unique_ptr<WindowTimer> timer, int interval, bool enabled);

    bool enabled() const override { return m_timer->isActive(); }
    void setEnabled(bool on) override;
    int interval() const override { return m_timer->interval(); }
    void setInterval(int milliseconds) override { m_timer->setInterval(milliseconds); }
    int tag() const override { return m_tag; }
    void setTag(int tag) override { m_tag = tag; }

private:
    std::unique_ptr<WindowTimer> m_timer;
    int m_tag = 0;
};
