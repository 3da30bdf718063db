#include "screen_keeper.h"

#include <windows.h>

namespace platform {

// The execution state belongs to the thread that sets it; hold() and
// release() both come from the GUI thread, which lives as long as the window.
struct ScreenKeeper::System {
    bool held = false;
};

ScreenKeeper::ScreenKeeper() : m_system(std::make_unique<System>()) {}

ScreenKeeper::~ScreenKeeper()
{
    release();
}

void ScreenKeeper::hold()
{
    if (m_system->held)
        return;
    m_system->held = true;
    // ES_CONTINUOUS keeps the request until it is replaced, not only for one idle period.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
}

void ScreenKeeper::release()
{
    if (!m_system->held)
        return;
    m_system->held = false;
    SetThreadExecutionState(ES_CONTINUOUS);
}

}  // namespace platform
