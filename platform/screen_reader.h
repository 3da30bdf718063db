#pragma once

#include <cstdint>
#include <future>
#include <string_view>

namespace platform {

// Hands a short announcement ("Countdown paused, 10 minutes left") to the
// screen readers of the system, to be spoken whatever has the keyboard focus.
// `window` is the native handle of the program's top-level window (its HWND
// on Windows). Returns at once; does nothing where no screen reader listens
// or the system has no way to take it.
void announceToScreenReaders(std::uintptr_t window, std::u16string_view text);

// Where the screen readers are reached over the session bus, starts
// connecting to it on a second thread: Qt connects to it, and waits for it,
// at the window's first accessible change, which then finds it made. Call
// once the application exists and the window is going to be shown; keep the
// result while the application lives: its end waits for the thread, which
// must not outlive the application it posts to. Does nothing elsewhere.
[[nodiscard]] std::future<void> connectForScreenReadersAhead();

}  // namespace platform
