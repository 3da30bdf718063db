#include "display_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

namespace platform {

namespace {

bool waylandPluginInstalled()
{
    QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"),
                        qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH")};
    for (const QString& path : qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator()))
        folders << path + QStringLiteral("/platforms");
    for (const QString& folder : folders)
        if (!folder.isEmpty() &&
            !QDir(folder).entryList({QStringLiteral("*qwayland*")}, QDir::Files).isEmpty())
            return true;
    return false;
}

}  // namespace

// Qt picks its platform from the session: Wayland first where the session
// names it, then X11. Where Wayland is named but Qt's plugin for it is not
// installed, Qt warns on every start and falls back to X11, or aborts where
// there is none; with no display at all it aborts. The program chooses X11
// itself, or says in one line what is missing.
std::optional<QString> chooseDisplayPlatform()
{
    const bool wayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
                         qgetenv("XDG_SESSION_TYPE") == "wayland";
    const bool x11 = qEnvironmentVariableIsSet("DISPLAY");
    if (wayland && !waylandPluginInstalled()) {
        if (x11) {
            qputenv("QT_QPA_PLATFORM", "xcb");
            return std::nullopt;
        }
        return QCoreApplication::translate(
            "platform", "cannot show the window: this is a Wayland session, Qt's Wayland "
                        "platform plugin is not installed (package qt6-wayland) and no X11 "
                        "DISPLAY is set");
    }
    if (!wayland && !x11)
        return QCoreApplication::translate(
            "platform", "no display to show the window on: neither WAYLAND_DISPLAY nor DISPLAY "
                        "is set");
    return std::nullopt;
}


}  // namespace platform
