#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "exam_options.h"
#include "hall_options.h"

namespace {

const QString program = QStringLiteral("talvenor-countdown");

// Translated when needed: the translations are loaded with the application,
// after any static is made.
QString summary()
{
    //: After an error. The option names and what they take (N, NAME) stay as they are.
    return QCoreApplication::translate(
        "command line",
        "the options are --minutes N, --start, --fullscreen, --screen N|NAME, --help, --version");
}

// A value as the user typed it, quoted.
QString quoted(const QString& value)
{
    //: A value the user typed, or a screen's name, in quotation marks.
    return QCoreApplication::translate("command line", "\"%1\"").arg(value);
}

QString minutesAccepted()
{
    return QCoreApplication::translate("command line", "a whole number of minutes from %1 to %2")
        .arg(CommandLine::minMinutes)
        .arg(CommandLine::maxMinutes);
}

QString screensAccepted(const QStringList& names)
{
    QStringList all;
    for (const QString& name : names) all << quoted(name);
    //: %1 is the last screen number, %2 the screens' names, each quoted.
    return QCoreApplication::translate("command line",
                                       "a screen number from 0 to %1 or a screen name (%2)")
        .arg(names.size() - 1)
        //: Between the quoted screen names.
        .arg(all.join(QCoreApplication::translate("command line", ", ")));
}

CommandLine bad(const QString& line)
{
    CommandLine result;
    result.exitCode = CommandLine::badUsage;
    result.output = program + QStringLiteral(": ") + line + QLatin1Char('\n');
    return result;
}

CommandLine done(const QString& text)
{
    CommandLine result;
    result.exitCode = 0;
    result.output = text;
    return result;
}

// The screen's index from a number or a name; -1 if there is none such.
int screenIndex(const QString& value, const QStringList& names)
{
    bool isNumber = false;
    const int index = value.toInt(&isNumber);
    if (isNumber)
        return index >= 0 && index < names.size() ? index : -1;
    return int(names.indexOf(value));
}

}  // namespace

CommandLine readCommandLine(const QStringList& arguments,
                            const std::optional<QStringList>& screenNames,
                            const QString& examSettings, MachineSettings machineSettings)
{
    QCommandLineParser parser;
    const ExamOptions exam(examSettings, std::move(machineSettings));
    const HallOptions hall(examSettings);
    //: --help's first line. START is the button's caption, the same in every language.
    parser.setApplicationDescription(
        QCoreApplication::translate("command line",
                                    "A classroom countdown timer: set the minutes, press START.") +
        QLatin1Char('\n') +
        QCoreApplication::translate("command line",
                                    "An exam in several rooms reads its broker, user, "
                                    "password-file (or password) and ca-file from %1; the "
                                    "options override them.")
            .arg(examSettings));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption minutes(
        QStringLiteral("minutes"),
        QCoreApplication::translate("command line", "Minutes to count down, %1 to %2 (default 30).")
            .arg(CommandLine::minMinutes)
            .arg(CommandLine::maxMinutes),
        QStringLiteral("N"));
    const QCommandLineOption start(
        QStringLiteral("start"),
        QCoreApplication::translate("command line", "Start counting as soon as the window is up."));
    const QCommandLineOption fullScreen(
        QStringLiteral("fullscreen"),
        QCoreApplication::translate("command line", "Open in the full-screen projector view."));
    const QCommandLineOption screen(
        QStringLiteral("screen"),
        QCoreApplication::translate(
            "command line",
            "The screen to show the timer on: its number (0 is the first) or its name. "
            "On Wayland the desktop chooses the window's screen; the full-screen view "
            "opens on this one."),
        // As N, kept in every language: Qt lines --help's columns up by
        // characters, and wide ones would push the column out of line.
        QStringLiteral("N|NAME"));
    parser.addOptions({minutes, start, fullScreen, screen});
    parser.addOptions(hall.options());
    parser.addOptions(exam.options());

    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            const QString name = parser.unknownOptionNames().constFirst();
            //: %1 is the option as typed, %2 the list of options.
            return bad(
                QCoreApplication::translate("command line", "unknown option %1; %2")
                    .arg((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name,
                         summary()));
        }
        // A value option given last, with nothing after it.
        const QString error = parser.errorText();
        if (error.contains(QStringLiteral("screen")))
            return screenNames ? bad(QCoreApplication::translate("command line",
                                                                 "--screen needs a value: %1")
                                         .arg(screensAccepted(*screenNames)))
                               : CommandLine{};
        if (error.contains(QStringLiteral("minutes")))
            return bad(QCoreApplication::translate("command line", "--minutes needs a value: %1")
                           .arg(minutesAccepted()));
        if (const QString missing = exam.missingValue(error); !missing.isEmpty())
            return bad(missing);
        if (const QString missing = hall.missingValue(error); !missing.isEmpty())
            return bad(missing);
        //: %1 is Qt's own message, which ends in a full stop; %2 the list of options.
        return bad(QCoreApplication::translate("command line", "%1; %2").arg(error, summary()));
    }
    if (!parser.positionalArguments().isEmpty())
        //: %1 is the argument, quoted; %2 the list of options.
        return bad(QCoreApplication::translate("command line", "unexpected argument %1; %2")
                       .arg(quoted(parser.positionalArguments().constFirst()), summary()));
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        return done(parser.helpText());
    if (parser.isSet(version))
        return done(program + QLatin1Char(' ') + QStringLiteral(TALVENOR_VERSION) +
                    QLatin1Char('\n'));

    CommandLine result;
    if (parser.isSet(minutes)) {
        const QString value = parser.value(minutes);
        bool isNumber = false;
        result.minutes = value.toInt(&isNumber);
        if (!isNumber || result.minutes < CommandLine::minMinutes ||
            result.minutes > CommandLine::maxMinutes)
            //: %1 is what it takes, %2 the value given, quoted.
            return bad(QCoreApplication::translate("command line", "--minutes takes %1, not %2")
                           .arg(minutesAccepted(), quoted(value)));
    }
    if (parser.isSet(screen) && screenNames) {
        const QString value = parser.value(screen);
        result.screen = screenIndex(value, *screenNames);
        if (result.screen < 0)
            return bad(QCoreApplication::translate("command line", "--screen takes %1, not %2")
                           .arg(screensAccepted(*screenNames), quoted(value)));
    }
    if (const QString problem = exam.read(parser, result.link); !problem.isEmpty())
        return bad(problem);
    HallChoice choice;
    if (const QString problem = hall.read(parser, result.link.role == exam_link::Role::Lead, choice);
        !problem.isEmpty())
        return bad(problem);
    if (!choice.details.papers.empty() && parser.isSet(minutes))
        return bad(QCoreApplication::translate(
            "command line",
            "--minutes and --paper cannot be given together: the run lasts to the last paper's "
            "finish"));
    result.hall = choice.hall;
    result.details = choice.details;
    result.minutes = countdown::runMinutesFor(result.details, result.minutes);
    result.start = parser.isSet(start);
    result.fullScreen = parser.isSet(fullScreen);
    return result;
}
