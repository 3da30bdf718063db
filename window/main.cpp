#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstring>

#include "platform/fonts.h"
#include "app_resources.h"
#include "command_line.h"
#include "exam_start.h"
#include "tform9.h"

namespace {

// --help and --version answer on a console without a display too: they are
// read before the application connects to one.
bool asksForHelpOrVersion(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"--help", "-h", "-?", "--help-all", "--version", "-v"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (asksForHelpOrVersion(argc, argv)) {
        const QCoreApplication console(argc, argv);
        const CommandLine command = readCommandLine(QCoreApplication::arguments(), {});
        if (command.exitCode == 0) {
            std::fputs(command.output.toLocal8Bit().constData(), stdout);
            return 0;
        }
    }
    // Without a session bus the bus library forks a helper from a program that
    // already runs threads, which can hang start-up; there is no bus to find.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QApplication Application(argc, argv);

    // After the application took its own options (-platform, -display ...)
    // and knows the screens; before anything is drawn.
    const QList<QScreen*> screens = QGuiApplication::screens();
    QStringList screenNames;
    for (const QScreen* screen : screens)
        screenNames << screen->name();
    const CommandLine command = readCommandLine(QCoreApplication::arguments(), screenNames);
    if (!command.runs()) {
        std::fputs(command.output.toLocal8Bit().constData(), command.exitCode == 0 ? stdout : stderr);
        return command.exitCode;
    }

    QApplication::setApplicationName(QStringLiteral("Talvenor Countdown"));
    QApplication::setDesktopFileName(QStringLiteral("talvenor-countdown"));
    QApplication::setWindowIcon(app_resources::applicationIcon());
    platform::registerFontSubstitutes();

    StartSettings settings;
    settings.minutes = command.minutes;
    settings.start = command.start;
    settings.screen = command.screen >= 0 ? screens.at(command.screen) : nullptr;
    TForm9 Form9(WindowServices::system(), settings);
    const std::unique_ptr<ExamStart> exam =
        command.link.active() ? startExam(command.link, Form9) : nullptr;
    if (command.fullScreen)
        Form9.showFullScreenView();
    else
        Form9.show();
    return QApplication::exec();
}
