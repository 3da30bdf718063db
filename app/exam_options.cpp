#include "exam_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

#include "platform/machine_settings.h"
#include "screen_key.h"

namespace {

// A value with where it came from, which the error line names: "--broker",
// or "broker" in the settings file; a relative path in it is relative to
// `folder` (the settings file's), or to the current folder when empty.
struct Value {
    QString text;
    QString source;
    bool given = false;
    QString folder;
};

// One level of an MQTT topic, as the exam's and the room's names are used:
// no level separator, no wildcard, no control character (NUL among them).
// Only the address itself: a name the resolver might map elsewhere does not
// count, except "localhost", which always means this computer.
bool isLoopback(const QString& host)
{
    static const QRegularExpression ipv4(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           host == QStringLiteral("::1") || ipv4.match(host).hasMatch();
}

// Opens the file for reading, or says why it cannot be read.
QString openProblem(const QString& source, QFile& file)
{
    const QFileInfo info(file.fileName());
    QString why;
    if (!info.exists())
        why = QCoreApplication::translate("command line", "there is no such file");
    else if (!info.isFile())
        why = QCoreApplication::translate("command line", "it is not a file");
    else if (!file.open(QIODevice::ReadOnly))
        why = file.errorString();
    else
        return {};
    return QCoreApplication::translate("command line", "%1 cannot read \"%2\": %3")
        .arg(source, file.fileName(), why);
}

// A file that holds a password must be the owner's alone. Windows keeps
// access in lists that these bits do not show; there the user's profile
// folder is private already.
QString ownerOnlyProblem(const QString& source, const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(source);
    Q_UNUSED(path);
    return {};
#else
    const QFileDevice::Permissions permissions = QFileInfo(path).permissions();
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!(permissions & others))
        return {};
    const int bits = int(permissions);
    const int mode = ((bits >> 12) & 7) << 6 | ((bits >> 4) & 7) << 3 | (bits & 7);
    return QCoreApplication::translate(
               "command line",
               "%1: \"%2\" may be read by others (mode %3): make it readable by its owner "
               "only (chmod 600 %2)")
        .arg(source, path, QString::number(mode, 8));
#endif
}

QString readPasswordFile(const QString& source, const QString& path, QByteArray& password)
{
    QFile file(path);
    if (QString problem = openProblem(source, file); !problem.isEmpty())
        return problem;
    if (QString problem = ownerOnlyProblem(source, path); !problem.isEmpty())
        return problem;
    password = file.readLine(4096);
    while (password.endsWith('\n') || password.endsWith('\r'))
        password.chop(1);
    if (password.isEmpty())
        return QCoreApplication::translate("command line", "%1: \"%2\" has no password on its first line")
            .arg(source, path);
    return {};
}

QString readBroker(const Value& broker, exam_link::LinkOptions& link)
{
    const QUrl url(broker.text, QUrl::StrictMode);
    // Checked first: the line that names a bad address must not show a password.
    if (!url.userInfo().isEmpty() || broker.text.contains(QLatin1Char('@')))
        return QCoreApplication::translate(
                   "command line",
                   "%1 takes no account or password in the address: use --user and "
                   "--password-file")
            .arg(broker.source);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("mqtts") && scheme != QStringLiteral("mqtt")) ||
        !(url.path().isEmpty() || url.path() == QStringLiteral("/")) || url.hasQuery() ||
        url.hasFragment())
        return QCoreApplication::translate(
                   "command line",
                   "%1 takes mqtts://host[:port] (TLS, port 8883 if none is given) or "
                   "mqtt://host[:port] to this computer, not \"%2\"")
            .arg(broker.source, broker.text);
    link.host = url.host();
    link.tls = scheme == QStringLiteral("mqtts");
    link.port = url.port(link.tls ? 8883 : 1883);
    if (!link.tls && !isLoopback(link.host))
        return QCoreApplication::translate(
                   "command line",
                   "%1 \"%2\": plain mqtt:// goes only to this computer; to reach %3 use "
                   "--broker mqtts://%3")
            .arg(broker.source, broker.text, link.host);
    return {};
}

// A value of the settings file as written: the file's format splits an
// unquoted value at commas, which a password may hold.
QString settingText(const QVariant& value)
{
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                     : value.toString();
}

}  // namespace

QString examSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/talvenor-countdown/exams.conf");
}

ExamOptions::ExamOptions(const QString& settingsFile, MachineSettings machine)
    : m_settingsFile(settingsFile),
      m_machine(machine ? std::move(machine) : MachineSettings(platform::machineExamSettings)),
      m_lead(QStringLiteral("lead"),
             QCoreApplication::translate(
                 "command line",
                 "Drive the exam named EXAM: this window's START, PAUSE and RESET are the "
                 "exam's, in every room that follows it."),
             QStringLiteral("EXAM")),
      m_follow(QStringLiteral("follow"),
               QCoreApplication::translate(
                   "command line",
                   "Show the exam named EXAM as the exam office drives it; the controls are "
                   "locked."),
               QStringLiteral("EXAM")),
      m_broker(QStringLiteral("broker"),
               QCoreApplication::translate(
                   "command line",
                   "The exam's MQTT broker: mqtts://host[:port] (TLS, port 8883 by default), or "
                   "mqtt://host[:port] on this computer only. Setting: broker."),
               QStringLiteral("URL")),
      m_user(QStringLiteral("user"),
             QCoreApplication::translate(
                 "command line",
                 "The broker account; a room's account name is the room's name. Setting: user."),
             QStringLiteral("NAME")),
      m_passwordFile(QStringLiteral("password-file"),
                     QCoreApplication::translate(
                         "command line",
                         "A file with the account's password on its first line, readable by "
                         "its owner only. Setting: password-file (or password, in a settings "
                         "file readable by its owner only)."),
                     QStringLiteral("FILE")),
      m_caFile(QStringLiteral("ca-file"),
               QCoreApplication::translate(
                   "command line",
                   "The certificate authority that signed the broker's certificate (default: "
                   "the system's). Setting: ca-file."),
               QStringLiteral("FILE"))
{
}

QList<QCommandLineOption> ExamOptions::options() const
{
    return {m_lead, m_follow, m_broker, m_user, m_passwordFile, m_caFile};
}

QString ExamOptions::missingValue(const QString& parserError) const
{
    const QList<std::pair<const QCommandLineOption*, QString>> accepted{
        {&m_lead, QCoreApplication::translate("command line", "an exam name")},
        {&m_follow, QCoreApplication::translate("command line", "an exam name")},
        {&m_broker, QCoreApplication::translate("command line", "mqtts://host[:port]")},
        {&m_user, QCoreApplication::translate("command line", "the broker account's name")},
        {&m_passwordFile, QCoreApplication::translate("command line", "a file")},
        {&m_caFile, QCoreApplication::translate("command line", "a file")}};
    return missingValueOf(parserError, accepted);
}

QString missingValueOf(const QString& parserError,
                       const QList<std::pair<const QCommandLineOption*, QString>>& accepted)
{
    for (const auto& [option, what] : accepted) {
        const QString name = QStringLiteral("--") + option->names().constFirst();
        // Qt's message quotes the option in the user's language ('--lead' in
        // English, 「--lead」 in Chinese): the name alone, not part of a longer one.
        const QRegularExpression named(QStringLiteral("(^|[^\\w-])") +
                                       QRegularExpression::escape(name) +
                                       QStringLiteral("($|[^\\w-])"));
        if (parserError.contains(named))
            return QCoreApplication::translate("command line", "%1 needs a value: %2").arg(name, what);
    }
    return {};
}

QString ExamOptions::read(const QCommandLineParser& parser, exam_link::LinkOptions& link) const
{
    link = {};
    if (parser.isSet(m_lead) && parser.isSet(m_follow))
        return QCoreApplication::translate(
            "command line",
            "--lead and --follow cannot be given together: a window leads an exam or follows it");
    const QCommandLineOption* role = parser.isSet(m_lead)     ? &m_lead
                                     : parser.isSet(m_follow) ? &m_follow
                                                              : nullptr;
    if (!role) {
        for (const QCommandLineOption* option : {&m_broker, &m_user, &m_passwordFile, &m_caFile})
            if (parser.isSet(*option))
                return QCoreApplication::translate(
                           "command line",
                           "--%1 is for a timer that leads or follows an exam: give --lead EXAM "
                           "or --follow EXAM with it")
                    .arg(option->names().constFirst());
        return {};
    }
    link.role = role == &m_lead ? exam_link::Role::Lead : exam_link::Role::Follow;
    link.exam = parser.value(*role);
    if (!exam_link::topics::isLevel(link.exam))
        return QCoreApplication::translate(
                   "command line",
                   "--%1 takes an exam name of 1 to %2 characters without '/', '+', '#' or "
                   "control characters, not \"%3\"")
            .arg(role->names().constFirst())
            .arg(maxNameLength)
            .arg(link.exam);

    // What the options do not give comes from the settings file; relative
    // paths in it are relative to its folder.
    const QFileInfo settingsInfo(m_settingsFile);
    if (settingsInfo.exists() && !settingsInfo.isReadable())
        return QCoreApplication::translate("command line", "cannot read the settings file \"%1\"")
            .arg(m_settingsFile);
    const QSettings settings(m_settingsFile, QSettings::IniFormat);
    // What an administrator set for the whole machine comes before the
    // user's own file: a pupil's file cannot move the room to another broker.
    const std::unique_ptr<QSettings> machine = m_machine();
    // A broker the machine names is trusted as the machine says: with its
    // authority file, or the system's roots; never with one from the user's
    // file, which a pupil who shares the PC's account could write.
    const bool machineBroker =
        machine && !settingText(machine->value(QStringLiteral("broker"))).isEmpty();
    const auto value = [&](const QCommandLineOption& option) {
        const QString key = option.names().constFirst();
        if (parser.isSet(option))
            return Value{parser.value(option), QStringLiteral("--") + key, true, {}};
        const auto in = [&key](const QString& place) {
            return QCoreApplication::translate("command line", "\"%1\" in %2").arg(key, place);
        };
        // An installer writes a value it was not given as an empty one.
        if (machine && !settingText(machine->value(key)).isEmpty())
            return Value{settingText(machine->value(key)), in(machine->fileName()), true, {}};
        if (machineBroker && &option == &m_caFile)
            return Value{{}, in(machine->fileName()), false, {}};
        return Value{settingText(settings.value(key)), in(m_settingsFile), settings.contains(key),
                     settingsInfo.absolutePath()};
    };
    const auto path = [](const Value& file) {
        return file.folder.isEmpty() ? QFileInfo(file.text).absoluteFilePath()
                                     : QDir(file.folder).absoluteFilePath(file.text);
    };
    const auto needed = [this](const char* option) {
        return QCoreApplication::translate("command line",
                                           "--%1 is needed with --lead and --follow (or \"%1\" in %2)")
            .arg(QString::fromLatin1(option), m_settingsFile);
    };

    const Value broker = value(m_broker);
    if (!broker.given)
        return needed("broker");
    if (QString problem = readBroker(broker, link); !problem.isEmpty())
        return problem;

    const Value user = value(m_user);
    if (!user.given)
        return needed("user");
    if (!exam_link::topics::isLevel(user.text))
        return QCoreApplication::translate(
                   "command line",
                   "%1 takes an account name of 1 to %2 characters without '/', '+', '#' or "
                   "control characters, not \"%3\"")
            .arg(user.source)
            .arg(maxNameLength)
            .arg(user.text);
    link.user = user.text;

    const Value passwordFile = value(m_passwordFile);
    const QString passwordKey = QStringLiteral("password");
    if (passwordFile.given) {
        if (QString problem = readPasswordFile(passwordFile.source, path(passwordFile), link.password);
            !problem.isEmpty())
            return problem;
    } else if (settings.contains(passwordKey)) {
        const QString source =
            QCoreApplication::translate("command line", "\"%1\" in %2").arg(passwordKey, m_settingsFile);
        if (QString problem = ownerOnlyProblem(source, m_settingsFile); !problem.isEmpty())
            return problem;
        link.password = settingText(settings.value(passwordKey)).toUtf8();
        if (link.password.isEmpty())
            return QCoreApplication::translate("command line", "%1 is empty").arg(source);
    } else {
        return needed("password-file");
    }

    const Value caFile = value(m_caFile);
    if (caFile.given) {
        link.caFile = path(caFile);
        QFile file(link.caFile);
        if (QString problem = openProblem(caFile.source, file); !problem.isEmpty())
            return problem;
    }

    // This window among its account's windows: from this computer and the
    // --screen the window shows on (screen_key.h).
    const QString screenOption = QStringLiteral("screen");
    link.screen = exam_link::screenKey(QSysInfo::machineHostName(), QSysInfo::machineUniqueId(),
                                       parser.isSet(screenOption) ? parser.value(screenOption) : QString());
    return {};
}
