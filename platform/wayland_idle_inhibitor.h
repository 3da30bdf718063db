#pragma once

#include <memory>

namespace platform {

// Keeps a Wayland compositor from going idle (blanking the screen, locking
// it) while the program's window is shown, through Wayland's idle-inhibit
// protocol: the way left where the desktop has neither the screen saver
// service nor the portal (weston, sway and other bare compositors).
class WaylandIdleInhibitor {
public:
    // Holds for the program's first visible window until destroyed; nothing
    // where the program is not a Wayland client, no window is shown or the
    // compositor does not offer the protocol.
    static std::unique_ptr<WaylandIdleInhibitor> create();
    ~WaylandIdleInhibitor();
    WaylandIdleInhibitor(const WaylandIdleInhibitor&) = delete;
    WaylandIdleInhibitor& operator=(const WaylandIdleInhibitor&) = delete;

private:
    struct Objects;
    explicit WaylandIdleInhibitor(std::unique_ptr<Objects> objects);
    std::unique_ptr<Objects> m_objects;
};

}  // namespace platform
