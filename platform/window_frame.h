#pragma once

#include <QMargins>
#include <optional>

class QWindow;

namespace platform {

// The frame the window manager is going to put around a top-level window
// that has its native window but is not shown yet, in the window's own
// (device-independent) pixels. Nothing when no window manager tells it before
// showing: then there is no frame (a bare X server), or Qt knows the frame by
// itself (Windows), or the answer did not come in time.
std::optional<QMargins> frameBeforeShowing(QWindow* window);

// Whether a window places itself on the screen. Not on Wayland: there the
// compositor alone places windows, gives a full-screen one its output's size
// and puts a window back where it stood when it leaves full screen.
bool windowPlacesItself();

}  // namespace platform
