#include <QApplication>
#include <QScreen>

#include "platform/fonts.h"
#include "platform/screen_reader.h"
#include "app_resources.h"
#include "command_line.h"
#include "start_up.h"
#include "exam_start.h"
#include "screen_claim.h"
#include "tform9.h"

namespace {

QStringList namesOf(const QList<QScreen*>& screens)
{
    QStringList names;
    for (const QScreen* screen : screens)
        names << screen->name();
    return names;
}

}  // namespace

int main(int argc, char* argv[])
{
    // --help, --version and a bad command line answer before the application
    // connects to a display, on a console without one too.
    if (const std::optional<int> status = answerBeforeDisplay(argc, argv))
        return *status;
    // Without a session bus the bus library forks a helper from a program that
    // already runs threads, which can hang start-up; there is no bus to find.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // What needs no display is done on the second core while the application
    // connects to it and builds the window.
    platform::prepareFontLibrary();
    const QStringList arguments = programArguments(argc, argv);
    QtArguments qtArguments = keepOwnTitleFromQt(argc, argv);
    QApplication Application(qtArguments.argc, qtArguments.argv.data());

    // Once the application took its own options (-platform, -display ...)
    // and knows the screens, which --screen names; before anything is drawn.
    const QList<QScreen*> screens = QGuiApplication::screens();
    const CommandLine command = readCommandLine(arguments, namesOf(screens));
    if (!command.runs())
        return printAnswer(command);
    // One window per exam, account and screen on this computer.
    const std::unique_ptr<ScreenClaim> claim =
        command.link.active() ? ScreenClaim::take(command.link) : nullptr;
    if (command.link.active() && !claim)
        return ScreenClaim::alreadyShownStatus;
    // Only for a window that will show, and ended before the application is.
    const std::future<void> busConnected = platform::connectForScreenReadersAhead();

    app_resources::decodeAhead();
    QApplication::setApplicationName(QStringLiteral("Talvenor Countdown"));
    QApplication::setDesktopFileName(QStringLiteral("talvenor-countdown"));
    platform::registerFontSubstitutes();

    StartSettings settings;
    settings.minutes = command.minutes;
    settings.start = command.start;
    settings.screen = command.screen >= 0 ? screens.at(command.screen) : nullptr;
    TForm9 Form9(WindowServices::system(), settings);
    if (!command.details.empty())
        Form9.setExamDetails(command.details);
    const std::unique_ptr<ExamStart> exam =
        command.link.active() ? startExam(command.link, Form9) : nullptr;
#ifdef Q_OS_WIN
    // Set before the window shows, as its tests under Wine expect; the
    // Windows program's start-up is not measured step by step.
    QApplication::setWindowIcon(app_resources::applicationIcon());
#else
    afterFirstFrame([] { QApplication::setWindowIcon(app_resources::applicationIcon()); });
#endif
    if (command.hall)
        Form9.showHallView();
    else if (command.fullScreen)
        Form9.showFullScreenView();
    else
        Form9.show();
    return QApplication::exec();
}
