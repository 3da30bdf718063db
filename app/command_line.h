#pragma once

// The program's command line, read into plain values that main hands to the
// window. Screens are checked against the names given, so the reading needs
// no window system and tests can give any list.

#include <QString>
#include <QStringList>
#include <optional>

#include "exam_details.h"
#include "exam_options.h"
#include "link_options.h"
#include "minutes.h"

struct CommandLine {
    int minutes = 30;         // the scroll bar's position at start-up
    bool start = false;       // press START once the window is up
    bool fullScreen = false;  // open in the full-screen view
    int screen = -1;          // index into the screens given; -1: the primary screen
    exam_link::LinkOptions link;  // leading or following an exam; inactive for a single timer
    bool hall = false;            // open in the hall view
    countdown::ExamDetails details;  // what the hall view shows beside the time left

    // Set when the program ends without a window: --help and --version with
    // status 0 and their text for stdout; a bad command line with status 2
    // and one line for stderr.
    int exitCode = -1;
    QString output;
    bool runs() const { return exitCode < 0; }

    static constexpr int minMinutes = countdown::minMinutes;
    static constexpr int maxMinutes = countdown::maxMinutes;
    static constexpr int badUsage = 2;
};

// `arguments` as QCoreApplication::arguments() gives them, the program first;
// `screenNames` in the order of QGuiApplication::screens(). Before the
// application has connected to a display the screens are not known yet
// (nullopt): --screen is then left for the reading that knows them.
// `examSettings` is read only for a timer that leads or follows an exam, or
// opens in the hall view.
CommandLine readCommandLine(const QStringList& arguments,
                            const std::optional<QStringList>& screenNames,
                            const QString& examSettings = examSettingsFile(),
                            MachineSettings machineSettings = {});
