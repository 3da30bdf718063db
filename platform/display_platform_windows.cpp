#include "display_platform.h"

namespace platform {

// Windows has one window system, always there.
std::optional<QString> chooseDisplayPlatform()
{
    return std::nullopt;
}

}  // namespace platform
