#pragma once

#include <memory>

namespace platform {

// Keeps the screen on while a countdown is shown: while held, the desktop is
// asked not to blank the screen, start the screen saver, lock or sleep.
// Asking never blocks the caller; a slow, hung or absent service costs it
// nothing, and where no service answers the screen simply behaves as usual
// (on a Wayland desktop the program says so once on stderr).
// hold() and release() may be called any number of times and in any order;
// only the last call counts. Use from the GUI thread. Destroying the keeper
// releases what it holds.
class ScreenKeeper {
public:
    ScreenKeeper();
    ~ScreenKeeper();
    ScreenKeeper(const ScreenKeeper&) = delete;
    ScreenKeeper& operator=(const ScreenKeeper&) = delete;

    void hold();
    void release();

private:
    struct System;  // the operating system's side, one per source file
    std::unique_ptr<System> m_system;
};

}  // namespace platform
