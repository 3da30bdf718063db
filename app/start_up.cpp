#include "start_up.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstring>

#include "command_line.h"
#include "platform/console_text.h"
#include "platform/display_platform.h"

namespace {

const char* const program = "talvenor-countdown";

// Qt's own options, which QApplication takes out of the command line before
// the program reads it: those followed by a value, then those without one.
// Qt takes them with one dash or two, and the value also after '='.
const QStringList qtOptionsWithValue{
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"), QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"),
    QStringLiteral("geometry"), QStringLiteral("qwindowicon"), QStringLiteral("icon"),
    QStringLiteral("qwindowtitle"), QStringLiteral("title"), QStringLiteral("display"),
    QStringLiteral("name"), QStringLiteral("session"), QStringLiteral("style"),
    QStringLiteral("stylesheet"), QStringLiteral("qmljsdebugger")};
const QStringList qtOptionsAlone{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                 QStringLiteral("nograb"), QStringLiteral("dograb"),
                                 QStringLiteral("testability")};

// Qt takes -title and --title as the first window's title; the hall's
// --title, with two dashes, is the program's.
bool isOwnTitle(const QString& argument)
{
    return argument == QLatin1String("--title") || argument.startsWith(QLatin1String("--title="));
}

// An option's name without its dashes and its value after '=': "style" from
// "--style=fusion". Empty for what is not an option.
QString optionName(QString name)
{
    if (!name.startsWith(QLatin1Char('-')))
        return {};
    name.remove(0, name.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.left(name.indexOf(QLatin1Char('=')));
}

// The command line as the program will read it once QApplication has taken
// its own options.
QStringList withoutQtOptions(const QStringList& typed)
{
    QStringList arguments{typed.value(0)};
    for (qsizetype i = 1; i < typed.size(); ++i) {
        const QString name = optionName(typed[i]);
        if (qtOptionsWithValue.contains(name) && !isOwnTitle(typed[i])) {
            if (!typed[i].contains(QLatin1Char('=')))
                ++i;  // the value
        } else if (!qtOptionsAlone.contains(name)) {
            arguments << typed[i];
        }
    }
    return arguments;
}

bool platformGiven(const QStringList& typed)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (qsizetype i = 1; i < typed.size(); ++i)
        if (optionName(typed[i]) == QLatin1String("platform"))
            return true;
    return false;
}

// Watches the application's events for the first paint. A paint and the
// hand-over of its pixels happen in one go, so work posted from the first
// paint event runs after the first frame.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(std::function<void()> work, QObject* application)
        : QObject(application), m_work(std::move(work))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_posted) {
            m_posted = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_work();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_work;
    bool m_posted = false;
};

bool helpOrVersion(const QStringList& arguments)
{
    for (const char* option : {"--help", "-h", "-?", "--help-all", "--version", "-v"})
        if (arguments.contains(QLatin1String(option)))
            return true;
    return false;
}

}  // namespace

std::optional<int> answerBeforeDisplay(int argc, char* argv[])
{
    const QStringList typed = platform::commandArguments(argc, argv);
    const QStringList arguments = withoutQtOptions(typed);
    // The help text names the program as the application does.
    std::optional<QCoreApplication> console;
    if (helpOrVersion(arguments))
        console.emplace(argc, argv);
    CommandLine command = readCommandLine(arguments, std::nullopt);
    if (!command.runs() && !console) {
        // The translations come with an application: read once more with
        // one, so that the error is in the user's language. A good command
        // line starts the window without it.
        console.emplace(argc, argv);
        command = readCommandLine(arguments, std::nullopt);
    }
    if (!command.runs())
        return printAnswer(command);
    if (platformGiven(typed))
        return std::nullopt;
    if (std::optional<QString> missing = platform::chooseDisplayPlatform()) {
        // Again with the translations, as for a bad command line.
        if (!console) {
            console.emplace(argc, argv);
            if (std::optional<QString> translated = platform::chooseDisplayPlatform())
                missing = std::move(translated);
        }
        platform::writeConsoleText(
            stderr, QStringLiteral("%1: %2\n").arg(QLatin1StringView(program), *missing));
        return CommandLine::badUsage;
    }
    return std::nullopt;
}

QStringList programArguments(int argc, char* argv[])
{
    return withoutQtOptions(platform::commandArguments(argc, argv));
}

QtArguments keepOwnTitleFromQt(int argc, char* argv[])
{
    QtArguments kept;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && isOwnTitle(QString::fromLocal8Bit(argv[i]))) {
            if (std::strchr(argv[i], '=') == nullptr && i + 1 < argc)
                ++i;  // its value
            continue;
        }
        kept.argv.push_back(argv[i]);
    }
    kept.argc = int(kept.argv.size());
    kept.argv.push_back(nullptr);
    return kept;
}

int printAnswer(const CommandLine& command)
{
    platform::writeConsoleText(command.exitCode == 0 ? stdout : stderr, command.output);
    return command.exitCode;
}

void afterFirstFrame(std::function<void()> work)
{
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new FirstFrameWatch(std::move(work), application));
}
