#include <QApplication>

#include "platform/fonts.h"
#include "app_resources.h"
#include "tform9.h"

int main(int argc, char* argv[])
{
    // Without a session bus the bus library forks a helper from a program that
    // already runs threads, which can hang start-up; there is no bus to find.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QApplication Application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvenor Countdown"));
    QApplication::setDesktopFileName(QStringLiteral("talvenor-countdown"));
    QApplication::setWindowIcon(app_resources::applicationIcon());
    platform::registerFontSubstitutes();

    TForm9 Form9;
    Form9.show();
    return QApplication::exec();
}
