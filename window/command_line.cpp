/*
 * Turns the program's arguments into a CommandLine: either settings to run with, or an exit code
 * and a text to print. QCommandLineParser splits the arguments, and readCommandLine then goes
 * through the outcomes in a fixed order: parse errors, stray arguments, help and version, then the
 * values. The first problem ends it through bad, so a user sees one message at a time. An
 * ExamOptions object adds its own options to the same parser and reads their values back from it.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "exam_options.h"

namespace {

const QString program = QStringLiteral("talvenor-countdown");
const QString summary =
    QStringLiteral("the options are --minutes N, --start, --fullscreen, --screen N|NAME, --help, "
                   "--version");

QString minutesAccepted()
{
    return QStringLiteral("a whole number of minutes from %1 to %2")
        .arg(CommandLine::minMinutes)
        .arg(CommandLine::maxMinutes);
}

// For two screens named A and B this reads: a screen number from 0 to 1 or a screen name ("A",
// "B"). The last number is the count less one, as numbering starts at 0.
QString screensAccepted(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    return QStringLiteral("a screen number from 0 to %1 or a screen name (%2)")
        .arg(names.size() - 1)
        .arg(quoted.join(QStringLiteral(", ")));
}

// The text goes out behind the program's name and with a line end, so callers pass one bare line.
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
    // A value that reads as a number is not tried as a name: with two screens, 1 gives index 1,
    // while 2 gives -1 even if a screen were called 2.
    if (isNumber)
        return index >= 0 && index < names.size() ? index : -1;
    return int(names.indexOf(value));
}

}  // namespace

CommandLine readCommandLine(const QStringList& arguments, const QStringList& screenNames,
                            const QString& examSettings)
{
    QCommandLineParser parser;
    const ExamOptions exam(examSettings);
    parser.setApplicationDescription(
        QStringLiteral("A classroom countdown timer: set the minutes, press START.") +
        QLatin1Char('\n') +
        QCoreApplication::translate("CommandLine",
                                    "An exam in several rooms reads its broker, user, "
                                    "password-file (or password) and ca-file from %1; the "
                                    "options override them.")
            .arg(examSettings));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption minutes(
        QStringLiteral("minutes"),
        QStringLiteral("Minutes to count down, %1 to %2 (default 30).")
            .arg(CommandLine::minMinutes)
            .arg(CommandLine::maxMinutes),
        QStringLiteral("N"));
    const QCommandLineOption start(QStringLiteral("start"),
                                   QStringLiteral("Start counting as soon as the window is up."));
    const QCommandLineOption fullScreen(QStringLiteral("fullscreen"),
                                        QStringLiteral("Open in the full-screen projector view."));
    const QCommandLineOption screen(
        QStringLiteral("screen"),
        QStringLiteral("The screen to show the timer on: its number (0 is the first) or its name."),
        QStringLiteral("N|NAME"));
    parser.addOptions({minutes, start, fullScreen, screen});
    parser.addOptions(exam.options());

    // parse only reports failure, where process would print and exit by itself; here the outcome
    // has to travel back in exitCode and output.
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            // Qt gives the name without its dashes, so they are put back by length: x becomes -x,
            // foo becomes --foo.
            const QString name = parser.unknownOptionNames().constFirst();
            return bad(QStringLiteral("unknown option %1%2; ")
                           .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"),
                                name) +
                       summary);
        }
        // A value option given last, with nothing after it.
        const QString error = parser.errorText();
        if (error.contains(QStringLiteral("screen")))
            return bad(QStringLiteral("--screen needs a value: ") + screensAccepted(screenNames));
        if (error.contains(QStringLiteral("minutes")))
            return bad(QStringLiteral("--minutes needs a value: ") + minutesAccepted());
        if (const QString missing = exam.missingValue(error); !missing.isEmpty())
            return bad(missing);
        return bad(error + QStringLiteral("; ") + summary);
    }
    if (!parser.positionalArguments().isEmpty())
        return bad(QStringLiteral("unexpected argument \"%1\"; ")
                       .arg(parser.positionalArguments().constFirst()) +
                   summary);
    // Tested before the values are, so --help --minutes abc still prints the help. addHelpOption
    // registers help-all beside the option it returns, hence the second test.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        return done(parser.helpText());
    if (parser.isSet(version))
        return done(program + QLatin1Char(' ') + QStringLiteral(TALVENOR_VERSION) +
                    QLatin1Char('\n'));

    CommandLine result;
    if (parser.isSet(minutes)) {
        // If the option is repeated the last value counts: --minutes 20 --minutes 45 gives 45.
        const QString value = parser.value(minutes);
        bool isNumber = false;
        result.minutes = value.toInt(&isNumber);
        // toInt gives 0 for text that is no number, so isNumber is tested too instead of leaning
        // on the range. Both texts go into one arg call, so a %1 typed by the user is printed as
        // it stands.
        if (!isNumber || result.minutes < CommandLine::minMinutes ||
            result.minutes > CommandLine::maxMinutes)
            return bad(QStringLiteral("--minutes takes %1, not \"%2\"")
                           .arg(minutesAccepted(), value));
    }
    if (parser.isSet(screen)) {
        const QString value = parser.value(screen);
        result.screen = screenIndex(value, screenNames);
        if (result.screen < 0)
            return bad(QStringLiteral("--screen takes %1, not \"%2\"")
                           .arg(screensAccepted(screenNames), value));
    }
    // An empty text means the exam options are good.
    if (const QString problem = exam.read(parser, result.link); !problem.isEmpty())
        return bad(problem);
    result.start = parser.isSet(start);
    result.fullScreen = parser.isSet(fullScreen);
    return result;
}
