// The command line read into the values main hands to the window, for
// screens a test machine does not have: several, named as desktops name them.

#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "command_line.h"
#include "tests/fakes/fake_window_services.h"
#include "tform9.h"
#include "text_label.h"

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void goodLines_data();
    void goodLines();
    void linesThatEndWithoutAWindow_data();
    void linesThatEndWithoutAWindow();
    void theWindowStartsAsAsked();
    void examLines_data();
    void examLines();
    void badExamLines_data();
    void badExamLines();
    void machineBrokerTakesTheMachinesAuthority_data();
    void machineBrokerTakesTheMachinesAuthority();
    void hallLines_data();
    void hallLines();
    void badHallLines_data();
    void badHallLines();
};

namespace {

const QStringList screens{QStringLiteral("DP-1"), QStringLiteral("HDMI-1"), QStringLiteral("0")};

CommandLine read(const QString& line)
{
    QStringList arguments{QStringLiteral("talvenor-countdown")};
    if (!line.isEmpty())
        arguments += line.split(QLatin1Char(' '));
    return readCommandLine(arguments, screens);
}

}  // namespace

void CommandLineTest::goodLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<int>("screen");
    QTest::newRow("nothing: as laid out") << "" << 30 << false << false << -1;
    QTest::newRow("least minutes") << "--minutes 1" << 1 << false << false << -1;
    QTest::newRow("most minutes, with =") << "--minutes=180" << 180 << false << false << -1;
    QTest::newRow("an exam from the launcher")
        << "--minutes 45 --start --fullscreen" << 45 << true << true << -1;
    QTest::newRow("second screen by number") << "--screen 1" << 30 << false << false << 1;
    QTest::newRow("second screen by name") << "--screen HDMI-1 --start" << 30 << true << false << 1;
    QTest::newRow("a number is an index before a name") << "--screen 0" << 30 << false << false << 0;
    QTest::newRow("the last of a repeated option") << "--minutes 10 --minutes 90" << 90 << false
                                                   << false << -1;
}

void CommandLineTest::goodLines()
{
    QFETCH(QString, line);
    const CommandLine got = read(line);
    QVERIFY2(got.runs(), qPrintable(got.output));
    QTEST(got.minutes, "minutes");
    QTEST(got.start, "start");
    QTEST(got.fullScreen, "fullScreen");
    QTEST(got.screen, "screen");
}

void CommandLineTest::linesThatEndWithoutAWindow_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");  // a part of what is printed
    QTest::newRow("0 minutes") << "--minutes 0" << 2 << "--minutes takes a whole number of minutes from 1 to 180, not \"0\"";
    QTest::newRow("181 minutes") << "--minutes 181" << 2 << "from 1 to 180, not \"181\"";
    QTest::newRow("minutes not a number") << "--minutes 4.5" << 2 << "not \"4.5\"";
    QTest::newRow("no screen 3") << "--screen 3" << 2
                                 << "--screen takes a screen number from 0 to 2 or a screen name "
                                    "(\"DP-1\", \"HDMI-1\", \"0\"), not \"3\"";
    QTest::newRow("screen names match exactly") << "--screen hdmi-1" << 2 << "not \"hdmi-1\"";
    QTest::newRow("screen without a value") << "--screen" << 2 << "--screen needs a value: a screen number";
    QTest::newRow("single-dash words are short options") << "-minutes 45" << 2 << "unknown option -m;";
    QTest::newRow("help") << "--help" << 0 << "--minutes <N>";
    QTest::newRow("help, short") << "-h" << 0 << "--fullscreen";
    QTest::newRow("help with Qt's options") << "--help-all" << 0 << "--screen <N|NAME>";
    QTest::newRow("version") << "--version" << 0 << "talvenor-countdown 1.0.0\n";
    QTest::newRow("help lists the exam options") << "--help" << 0 << "--follow <EXAM>";
    QTest::newRow("help lists the password file") << "--help" << 0 << "--password-file <FILE>";
    QTest::newRow("help names the hall view's keys") << "--help" << 0 << "Ctrl+H switches";
    QTest::newRow("help lists the papers") << "--help" << 0 << "--paper <TITLE=MIN>";
    QTest::newRow("help names the exams' settings file") << "--help" << 0
                                                         << "talvenor-countdown/exams.conf";
}

void CommandLineTest::linesThatEndWithoutAWindow()
{
    QFETCH(QString, line);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const CommandLine got = read(line);
    QCOMPARE(got.runs(), false);
    QCOMPARE(got.exitCode, exitCode);
    QVERIFY2(got.output.contains(output), qPrintable(got.output));
    if (exitCode != 0) {
        QVERIFY(got.output.startsWith(QStringLiteral("talvenor-countdown: ")));
        QCOMPARE(got.output.count(QLatin1Char('\n')), 1);
        QVERIFY(got.output.endsWith(QLatin1Char('\n')));
    }
}

// The minutes reach the scroll bar while the layout is built, so nothing
// fires before the window is up; START is pressed only after the setting is
// applied at the first activation.
void CommandLineTest::theWindowStartsAsAsked()
{
    fakes::FakeWindowServices fake;
    const WindowServices services = fake.services();
    for (const bool start : {false, true}) {
        StartSettings settings;
        settings.minutes = 45;
        settings.start = start;
        TForm9 form(services, settings);
        const auto digit = [&form](const char* name) {
            return form.findChild<TextLabel*>(QString::fromLatin1(name))->text();
        };
        QCOMPARE(form.findChild<QScrollBar*>(QStringLiteral("sbSetClock"))->value(), 45);
        QCOMPARE(form.engine().state().Counter, 0);
        QCOMPARE(digit("minute0") + digit("minute1"), QStringLiteral("00"));

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(form.engine().state().Counter, 45 * 60);
        auto* btnStart = form.findChild<QPushButton*>(QStringLiteral("btnStart"));
        QTRY_COMPARE(form.engine().runState(),
                     start ? countdown::RunState::Running : countdown::RunState::Idle);
        QCOMPARE(btnStart->isEnabled(), !start);
        fake.time.advance(1010);
        QCOMPARE(form.engine().state().Counter, start ? 45 * 60 - 1 : 45 * 60);
    }
}

namespace {

// A folder with the files an exam's options name, and the settings file;
// "{dir}" in a line or a message stands for the folder.
class ExamFiles {
public:
    ExamFiles()
    {
        write(QStringLiteral("office.pw"), "s3cret\n", 0600);
        write(QStringLiteral("crlf.pw"), "two words\r\nsecond line ignored\r\n", 0600);
        write(QStringLiteral("open.pw"), "s3cret\n", 0644);
        write(QStringLiteral("group.pw"), "s3cret\n", 0640);
        write(QStringLiteral("others-run.pw"), "s3cret\n", 0601);
        write(QStringLiteral("empty.pw"), "\nsecond line\n", 0600);
        write(QStringLiteral("ca.pem"), "-----BEGIN CERTIFICATE-----\n", 0644);
    }

    QString expand(QString text) const { return text.replace(QStringLiteral("{dir}"), m_dir.path()); }
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("exams.conf")); }

    // Replaces the settings file; none when `text` is empty.
    void setSettings(const QString& text, int mode)
    {
        QFile::remove(settingsFile());
        if (!text.isEmpty())
            write(QStringLiteral("exams.conf"), text.toUtf8(), mode);
    }

    CommandLine read(const QString& line) const
    {
        QStringList arguments{QStringLiteral("talvenor-countdown")};
        for (QString argument : expand(line).split(QLatin1Char(' ')))
            arguments << argument.replace(QStringLiteral("<NUL>"), QString(QChar(0)));
        return readCommandLine(arguments, screens, settingsFile(), machineSettings());
    }

    // The machine's settings as an administrator left them (the registry on
    // Windows), from a file here; none when `text` is empty.
    void setMachineSettings(const QString& text)
    {
        m_machine = expand(text);
        if (!text.isEmpty())
            write(QStringLiteral("machine.conf"), m_machine.toUtf8(), 0644);
    }
    MachineSettings machineSettings() const
    {
        if (m_machine.isEmpty())
            return [] { return std::unique_ptr<QSettings>(); };
        const QString file = m_dir.filePath(QStringLiteral("machine.conf"));
        return [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
    }

private:
    void write(const QString& name, const QByteArray& content, int mode)
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const int qtBits = ((mode >> 6) & 7) << 12 | ((mode >> 3) & 7) << 4 | (mode & 7);
        QVERIFY(file.setPermissions(QFileDevice::Permissions(qtBits)));
    }

    QTemporaryDir m_dir;
    QString m_machine;
};

const QString office = QStringLiteral(" --user office --password-file {dir}/office.pw");
const QString school = QStringLiteral(" --broker mqtts://exams.school.example");

}  // namespace

void CommandLineTest::examLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("settingsMode");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("exam");
    QTest::addColumn<QString>("broker");  // host:port, tls or plain
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("caFile");
    const int lead = int(exam_link::Role::Lead);
    const int follow = int(exam_link::Role::Follow);
    const QString none;
    QTest::newRow("the office, all from the command line")
        << "--lead hall-b" + school + office << none << 0600 << lead << "hall-b"
        << "exams.school.example:8883 tls" << "office" << QByteArray("s3cret") << "";
    QTest::newRow("a room with its port and authority; the password's line ending dropped")
        << "--follow hall-b --broker mqtts://exams.school.example:18883 --user room12 "
           "--password-file {dir}/crlf.pw --ca-file {dir}/ca.pem"
        << none << 0600 << follow << "hall-b" << "exams.school.example:18883 tls" << "room12"
        << QByteArray("two words") << "{dir}/ca.pem";
    QTest::newRow("plain to 127.0.0.1, default port 1883")
        << "--follow x --broker mqtt://127.0.0.1" + office << none << 0600 << follow << "x"
        << "127.0.0.1:1883 plain" << "office" << QByteArray("s3cret") << "";
    QTest::newRow("plain to localhost") << "--lead x --broker mqtt://LocalHost:1884" + office
                                        << none << 0600 << lead << "x" << "localhost:1884 plain"
                                        << "office" << QByteArray("s3cret") << "";
    QTest::newRow("plain to ::1") << "--lead x --broker mqtt://[::1]:1885" + office << none << 0600
                                  << lead << "x" << "::1:1885 plain" << "office"
                                  << QByteArray("s3cret") << "";
    QTest::newRow("the longest exam name, not ASCII")
        << "--lead " + QString(63, QLatin1Char('e')) + QChar(0x00e4) + school + office << none
        << 0600 << lead << QString(63, QLatin1Char('e')) + QChar(0x00e4)
        << "exams.school.example:8883 tls" << "office" << QByteArray("s3cret") << "";
    const QString settings = QStringLiteral(
        "broker=mqtts://exams.school.example:8884\nuser=room14\npassword-file=crlf.pw\n"
        "ca-file=ca.pem\n");
    QTest::newRow("all from the settings file; its paths relative to its folder")
        << "--follow hall-b" << settings << 0644 << follow << "hall-b"
        << "exams.school.example:8884 tls" << "room14" << QByteArray("two words") << "{dir}/ca.pem";
    QTest::newRow("options override the settings")
        << "--lead hall-b --broker mqtts://other.example" + office << settings << 0644 << lead
        << "hall-b" << "other.example:8883 tls" << "office" << QByteArray("s3cret") << "{dir}/ca.pem";
    QTest::newRow("a password in an owner-only settings file")
        << "--follow hall-b"
        << "broker=mqtts://exams.school.example\nuser=room15\npassword=from settings\n" << 0600
        << follow << "hall-b" << "exams.school.example:8883 tls" << "room15"
        << QByteArray("from settings") << "";
    QTest::newRow("passwords with commas, quoted or not, in the settings")
        << "--follow hall-b"
        << "broker=mqtts://exams.school.example\nuser=room15\npassword=a,b,c\n" << 0600
        << follow << "hall-b" << "exams.school.example:8883 tls" << "room15"
        << QByteArray("a,b,c") << "";
    QTest::newRow("a quoted password keeps its spaces and semicolons")
        << "--follow hall-b"
        << "broker=mqtts://exams.school.example\nuser=room15\npassword=\" a, b; c \"\n" << 0600
        << follow << "hall-b" << "exams.school.example:8883 tls" << "room15"
        << QByteArray(" a, b; c ") << "";
    QTest::newRow("a password file given: the settings' password is not read")
        << "--follow hall-b --password-file {dir}/office.pw"
        << "broker=mqtts://exams.school.example\nuser=room15\npassword=from settings\n" << 0644
        << follow << "hall-b" << "exams.school.example:8883 tls" << "room15"
        << QByteArray("s3cret") << "";
    QTest::newRow("a single timer does not read the settings")
        << "--minutes 45" << "broker=http://wrong\npassword=open to all\n" << 0644
        << int(exam_link::Role::None) << "" << ":8883 tls" << "" << QByteArray() << "";
}

void CommandLineTest::examLines()
{
    QFETCH(QString, line);
    QFETCH(QString, settings);
    QFETCH(int, settingsMode);
    QFETCH(QString, broker);
    QFETCH(QString, caFile);
    ExamFiles files;
    files.setSettings(settings, settingsMode);
    const CommandLine got = files.read(line);
    QVERIFY2(got.runs(), qPrintable(got.output));
    QTEST(int(got.link.role), "role");
    QCOMPARE(got.link.active(), got.link.role != exam_link::Role::None);
    QTEST(got.link.exam, "exam");
    QCOMPARE(got.link.host + QLatin1Char(':') + QString::number(got.link.port) +
                 (got.link.tls ? QStringLiteral(" tls") : QStringLiteral(" plain")),
             broker);
    QTEST(got.link.user, "user");
    QTEST(got.link.password, "password");
    QCOMPARE(got.link.caFile, files.expand(caFile));
}

void CommandLineTest::machineBrokerTakesTheMachinesAuthority_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("caFile");

    const QString room = QStringLiteral("--follow hall-b");
    const QString machineRoom = QStringLiteral(
        "broker=mqtts://exams.school.example\nuser=room12\npassword-file={dir}/office.pw\n");
    const QString pupilsAuthority = QStringLiteral("ca-file={dir}/ca.pem\n");
    QTest::newRow("the machine's broker, no authority: the system's roots, not the user's file")
        << room << machineRoom << pupilsAuthority << "";
    QTest::newRow("the machine's broker and authority: the machine's")
        << room << machineRoom + "ca-file={dir}/ca.pem\n"
        << "ca-file={dir}/crlf.pw\n" << "{dir}/ca.pem";
    QTest::newRow("the machine's broker, an authority typed on the command line: that one")
        << room + " --ca-file {dir}/ca.pem" << machineRoom << "" << "{dir}/ca.pem";
    QTest::newRow("no machine settings: the user's file decides, as before")
        << room + school + " --user room12 --password-file {dir}/office.pw" << "" << pupilsAuthority
        << "{dir}/ca.pem";
}

void CommandLineTest::machineBrokerTakesTheMachinesAuthority()
{
    QFETCH(QString, line);
    QFETCH(QString, machine);
    QFETCH(QString, settings);
    QFETCH(QString, caFile);
    ExamFiles files;
    files.setMachineSettings(machine);
    files.setSettings(files.expand(settings), 0600);
    const CommandLine got = files.read(line);
    QVERIFY2(got.runs(), qPrintable(got.output));
    QCOMPARE(got.link.host, QStringLiteral("exams.school.example"));
    QCOMPARE(got.link.caFile, files.expand(caFile));
}

void CommandLineTest::badExamLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("settingsMode");
    QTest::addColumn<QString>("output");  // a part of the one line on stderr
    const QString none;
    const QString takesName = QStringLiteral(
        "takes an exam name of 1 to 64 characters without '/', '+', '#' or control characters");
    const auto examRow = [&](const char* name, const QString& exam) {
        QTest::newRow(name) << "--lead " + exam + school + office << none << 0600
                            << "--lead " + takesName + ", not \"" + exam + "\"";
    };
    examRow("exam name with a level separator", QStringLiteral("hall/b"));
    examRow("exam name with +", QStringLiteral("+"));
    examRow("exam name with #", QStringLiteral("hall#"));
    examRow("exam name too long", QString(65, QLatin1Char('e')));
    QTest::newRow("exam name with NUL") << "--follow a<NUL>b" + school + office << none << 0600
                                        << "--follow " + takesName;
    QTest::newRow("empty exam name") << "--lead=" + school + office << none << 0600
                                     << "--lead " + takesName + ", not \"\"";
    QTest::newRow("exam name missing") << QStringLiteral("--lead") << none << 0600
                                       << "--lead needs a value: an exam name";
    QTest::newRow("password file missing its value") << "--lead x --password-file" << none << 0600
                                                     << "--password-file needs a value: a file";
    QTest::newRow("lead and follow") << "--lead x --follow x" + school + office << none << 0600
                                     << "--lead and --follow cannot be given together";
    QTest::newRow("a broker without an exam")
        << "--minutes 45" + school << none << 0600
        << "--broker is for a timer that leads or follows an exam: give --lead EXAM or --follow "
           "EXAM with it";
    QTest::newRow("a user without an exam") << QStringLiteral("--user room12") << none << 0600
                                            << "--user is for a timer that leads or follows";
    const QString takesUrl = QStringLiteral(
        "--broker takes mqtts://host[:port] (TLS, port 8883 if none is given) or "
        "mqtt://host[:port] to this computer, not ");
    for (const char* url : {"https://exams.school.example", "exams.school.example",
                            "mqtts://exams.school.example:99999", "mqtts://exams.school.example/x",
                            "mqtts://"})
        QTest::newRow(url) << "--lead x --broker " + QString::fromLatin1(url) + office << none
                           << 0600 << takesUrl + "\"" + QString::fromLatin1(url) + "\"";
    QTest::newRow("plain beyond this computer")
        << "--lead x --broker mqtt://exams.school.example" + office << none << 0600
        << "--broker \"mqtt://exams.school.example\": plain mqtt:// goes only to this computer; "
           "to reach exams.school.example use --broker mqtts://exams.school.example";
    QTest::newRow("plain to a name that only starts like loopback")
        << "--lead x --broker mqtt://127.0.0.1.example" + office << none << 0600
        << "use --broker mqtts://127.0.0.1.example";
    QTest::newRow("an account in the address")
        << "--lead x --broker mqtts://office:s3cret@exams.school.example" + office << none << 0600
        << "--broker takes no account or password in the address: use --user and --password-file";
    QTest::newRow("no broker") << "--lead x" + office << none << 0600
                               << "--broker is needed with --lead and --follow (or \"broker\" in "
                                  "{dir}/exams.conf)";
    QTest::newRow("no user") << "--lead x" + school + " --password-file {dir}/office.pw" << none << 0600
                             << "--user is needed with --lead and --follow";
    QTest::newRow("no password") << "--lead x" + school + " --user office" << none << 0600
                                 << "--password-file is needed with --lead and --follow";
    QTest::newRow("a user that is not a topic level")
        << "--follow x" + school + " --user room/12 --password-file {dir}/office.pw" << none << 0600
        << "--user takes an account name of 1 to 64 characters without '/', '+', '#' or control "
           "characters, not \"room/12\"";
    QTest::newRow("password file missing")
        << "--lead x" + school + " --user office --password-file {dir}/nope.pw" << none << 0600
        << "--password-file cannot read \"{dir}/nope.pw\": there is no such file";
    QTest::newRow("password file a folder")
        << "--lead x" + school + " --user office --password-file {dir}" << none << 0600
        << "--password-file cannot read \"{dir}\": it is not a file";
    const auto openRow = [&](const char* name, const char* file, const char* mode) {
        QTest::newRow(name) << "--lead x" + school + " --user office --password-file {dir}/" + file
                            << none << 0600
                            << QStringLiteral("--password-file: \"{dir}/%1\" may be read by others "
                                              "(mode %2): make it readable by its owner only "
                                              "(chmod 600 {dir}/%1)")
                                   .arg(QString::fromLatin1(file), QString::fromLatin1(mode));
    };
    openRow("password file readable by all", "open.pw", "644");
    openRow("password file readable by its group", "group.pw", "640");
    openRow("password file that others may run", "others-run.pw", "601");
    QTest::newRow("password file with an empty first line")
        << "--lead x" + school + " --user office --password-file {dir}/empty.pw" << none << 0600
        << "--password-file: \"{dir}/empty.pw\" has no password on its first line";
    QTest::newRow("authority file missing") << "--lead x" + school + office + " --ca-file {dir}/nope.pem"
                                            << none << 0600
                                            << "--ca-file cannot read \"{dir}/nope.pem\": there is no such file";
    QTest::newRow("a password in a settings file others may read")
        << "--follow x" << "broker=mqtts://exams.school.example\nuser=room15\npassword=s3cret\n"
        << 0644
        << "\"password\" in {dir}/exams.conf: \"{dir}/exams.conf\" may be read by others (mode 644)";
    QTest::newRow("a bad broker in the settings")
        << "--follow x" + office << "broker=http://exams.school.example\n" << 0600
        << "\"broker\" in {dir}/exams.conf takes mqtts://host[:port]";
    QTest::newRow("a missing password file named in the settings")
        << "--follow x" + school + " --user room12" << "password-file=room12.pw\n" << 0600
        << "\"password-file\" in {dir}/exams.conf cannot read \"{dir}/room12.pw\": there is no such file";
}

// One line on stderr, status 2, and never the password.
void CommandLineTest::badExamLines()
{
    QFETCH(QString, line);
    QFETCH(QString, settings);
    QFETCH(int, settingsMode);
    QFETCH(QString, output);
#ifdef Q_OS_WIN
    if (output.contains(QStringLiteral("may be read by others")))
        QSKIP("Windows keeps who may read a file in access lists, not in these bits");
#endif
    ExamFiles files;
    files.setSettings(settings, settingsMode);
    const CommandLine got = files.read(line);
    QCOMPARE(got.runs(), false);
    QCOMPARE(got.exitCode, int(CommandLine::badUsage));
    QVERIFY2(got.output.contains(files.expand(output)), qPrintable(got.output));
    QVERIFY(got.output.startsWith(QStringLiteral("talvenor-countdown: ")));
    QCOMPARE(got.output.count(QLatin1Char('\n')), 1);
    QVERIFY(got.link.password.isEmpty());
    QVERIFY2(!got.output.contains(QStringLiteral("s3cret")), qPrintable(got.output));
}

// The details as "title|centre|paper=minutes;...|percent,..." for one column.
namespace {

QString detailsText(const CommandLine& line)
{
    QStringList papers;
    for (const countdown::Paper& paper : line.details.papers)
        papers << QString::fromStdString(paper.title) + QLatin1Char('=') + QString::number(paper.minutes);
    QStringList percents;
    for (const int percent : line.details.extraPercents)
        percents << QString::number(percent);
    return QString::fromStdString(line.details.title) + QLatin1Char('|') +
           QString::fromStdString(line.details.centre) + QLatin1Char('|') +
           papers.join(QLatin1Char(';')) + QLatin1Char('|') + percents.join(QLatin1Char(','));
}

}  // namespace

void CommandLineTest::hallLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("hall");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("details");
    const QString none;
    QTest::newRow("the hall view of the minutes set")
        << "--hall --minutes 45" << none << true << 45 << "|||";
    QTest::newRow("every detail; the run lasts to the longest paper")
        << "--hall --title Finals --centre 12345 --paper Mathematics=90 --paper Physics=105 "
           "--extra-time 25 --extra-time 50"
        << none << true << 105 << "Finals|12345|Mathematics=90;Physics=105|25,50";
    QTest::newRow("the least and the most")
        << "--paper A=1 --paper B=300 --extra-time 1 --extra-time 200" << none << false << 180
        << "||A=1;B=300|1,200";
    QTest::newRow("a title may hold '='; the last one splits")
        << "--paper x=y=30" << none << false << 30 << "||x=y=30|";
    QTest::newRow("six papers") << "--paper a=1 --paper b=2 --paper c=3 --paper d=4 --paper e=5 --paper f=6"
                                << none << false << 6 << "||a=1;b=2;c=3;d=4;e=5;f=6|";
    const QString settings = QStringLiteral(
        "title=\"Finals, summer\"\ncentre=North Hall\npaper1=Mathematics=90\npaper2=Physics = 105\n"
        "extra-time=25,50\n");
    QTest::newRow("all from the settings file with --hall")
        << "--hall" << settings << true << 105
        << "Finals, summer|North Hall|Mathematics=90;Physics=105|25,50";
    QTest::newRow("options override the settings")
        << "--hall --title Resit --paper Chemistry=60 --extra-time 10" << settings << true << 60
        << "Resit|North Hall|Chemistry=60|10";
    QTest::newRow("the office reads the settings")
        << "--lead x" + school + office << settings << false << 105
        << "Finals, summer|North Hall|Mathematics=90;Physics=105|25,50";
    QTest::newRow("a single timer reads nothing new")
        << "--minutes 45" << "paper1=broken\nextra-time=1000\n" << false << 45 << "|||";
}

void CommandLineTest::hallLines()
{
    QFETCH(QString, line);
    QFETCH(QString, settings);
    QFETCH(QString, details);
    ExamFiles files;
    files.setSettings(settings, 0600);
    const CommandLine got = files.read(line);
    QVERIFY2(got.runs(), qPrintable(got.output));
    QTEST(got.hall, "hall");
    QTEST(got.minutes, "minutes");
    QCOMPARE(detailsText(got), details);
}

void CommandLineTest::badHallLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("output");  // a part of the one line on stderr
    const QString none;
    const QString paper = QStringLiteral(
        "takes TITLE=MINUTES, a title and a whole number of minutes from 1 to 300, not ");
    for (const char* value : {"Maths", "Maths=0", "Maths=301", "Maths=ninety", "=90", "Maths=4.5"})
        QTest::newRow(value) << "--paper " + QString::fromLatin1(value) << none
                             << "--paper " + paper + "\"" + QString::fromLatin1(value) + "\"";
    QTest::newRow("seven papers")
        << "--paper a=1 --paper b=2 --paper c=3 --paper d=4 --paper e=5 --paper f=6 --paper g=7"
        << none << "--paper is given 7 times: at most 6 papers start together";
    QTest::newRow("paper without a value") << "--paper" << none << "--paper needs a value: TITLE=MINUTES, a title";
    const QString percent = QStringLiteral("takes a whole percentage from 1 to 200, not ");
    for (const char* value : {"0", "201", "25%", "-5"})
        QTest::newRow(value) << "--extra-time " + QString::fromLatin1(value) << none
                             << "--extra-time " + percent + "\"" + QString::fromLatin1(value) + "\"";
    QTest::newRow("the same extra time twice")
        << "--extra-time 25 --extra-time 25" << none << "--extra-time gives 25 % twice";
    QTest::newRow("five extra times") << "--extra-time 1 --extra-time 2 --extra-time 3 --extra-time 4 --extra-time 5"
                                      << none << "--extra-time: 5 extra times given, at most 4";
    QTest::newRow("a title too long") << "--title " + QString(81, QLatin1Char('t')) << none
                                      << "--title takes a text of 1 to 80 characters without control characters";
    QTest::newRow("an empty centre") << "--centre=" << none << "--centre takes a text of 1 to 80";
    QTest::newRow("a control character in the title") << "--title a<NUL>b" << none << "--title takes a text";
    QTest::newRow("minutes and papers")
        << "--minutes 45 --paper Maths=90" << none
        << "--minutes and --paper cannot be given together: the run lasts to the last paper's finish";
    QTest::newRow("a bad paper in the settings") << "--hall" << "paper2=Physics=500\n"
                                                 << "\"paper2\" in {dir}/exams.conf " + paper + "\"Physics=500\"";
    QTest::newRow("a bad extra time in the settings") << "--hall" << "extra-time=25,abc\n"
                                                      << "\"extra-time\" in {dir}/exams.conf " + percent + "\"abc\"";
}

void CommandLineTest::badHallLines()
{
    QFETCH(QString, line);
    QFETCH(QString, settings);
    QFETCH(QString, output);
    ExamFiles files;
    files.setSettings(settings, 0600);
    const CommandLine got = files.read(line);
    QCOMPARE(got.runs(), false);
    QCOMPARE(got.exitCode, int(CommandLine::badUsage));
    QVERIFY2(got.output.contains(files.expand(output)), qPrintable(got.output));
    QCOMPARE(got.output.count(QLatin1Char('\n')), 1);
}

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
