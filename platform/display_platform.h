#pragma once

#include <QString>
#include <optional>

namespace platform {

// Chooses the window system's platform before the application connects to a
// display, where Qt's own choice would warn or abort; called only when the
// user has not named a platform (QT_QPA_PLATFORM, -platform). Returns the
// one line to say when there is nothing to show the window on.
std::optional<QString> chooseDisplayPlatform();

}  // namespace platform
