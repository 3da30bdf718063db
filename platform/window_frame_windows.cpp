#include "window_frame.h"

namespace platform {

// Windows draws the frame from the window's style, which Qt knows before the
// window is shown: the window's frame geometry has it already.
std::optional<QMargins> frameBeforeShowing(QWindow*)
{
    return std::nullopt;
}

bool windowPlacesItself()
{
    return true;
}

}  // namespace platform
