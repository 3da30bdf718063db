// The command line read into the values main hands to the window, for
// screens a test machine does not have: several, named as desktops name them.

#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include "command_line.h"
#include "tform9.h"
#include "text_label.h"

// The first two tests are table-driven: a line goes through read() and the CommandLine it yields
// is compared with the row. The third skips parsing and fills StartSettings by hand, so it checks
// the window alone. Qt Test pairs a test with its table by the _data suffix, so the two slots must
// be renamed together.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void goodLines_data();
    void goodLines();
    void linesThatEndWithoutAWindow_data();
    void linesThatEndWithoutAWindow();
    void theWindowStartsAsAsked();
};

namespace {

// The last name is a digit on purpose: "0" could mean index 0 or the screen at index 2. The
// expected messages quote this list, its order and its range 0 to 2, so a change here must be
// carried into the rows.
const QStringList screens{QStringLiteral("DP-1"), QStringLiteral("HDMI-1"), QStringLiteral("0")};

CommandLine read(const QString& line)
{
    QStringList arguments{QStringLiteral("talvenor-countdown")};
    // Splitting an empty string would still give one empty argument; the guard leaves just the
    // program name. There is no quoting, and a double space in a row would also produce an empty
    // argument.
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
    // This row fixes the defaults the later rows lean on: 30 minutes, and -1 when no screen is
    // asked for.
    QTest::newRow("nothing: as laid out") << "" << 30 << false << false << -1;
    QTest::newRow("least minutes") << "--minutes 1" << 1 << false << false << -1;
    QTest::newRow("most minutes, with =") << "--minutes=180" << 180 << false << false << -1;
    QTest::newRow("an exam from the launcher")
        << "--minutes 45 --start --fullscreen" << 45 << true << true << -1;
    QTest::newRow("second screen by number") << "--screen 1" << 30 << false << false << 1;
    QTest::newRow("second screen by name") << "--screen HDMI-1 --start" << 30 << true << false << 1;
    // The result is 0, the index of DP-1, and not 2, where the screen named "0" stands.
    QTest::newRow("a number is an index before a name") << "--screen 0" << 30 << false << false << 0;
    QTest::newRow("the last of a repeated option") << "--minutes 10 --minutes 90" << 90 << false
                                                   << false << -1;
}

void CommandLineTest::goodLines()
{
    QFETCH(QString, line);
    const CommandLine got = read(line);
    // A line that is refused unexpectedly shows its own message in the test log.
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
    // The parser reads the word as a cluster of one-letter options, so the complaint names m and
    // not minutes.
    QTest::newRow("single-dash words are short options") << "-minutes 45" << 2 << "unknown option -m;";
    QTest::newRow("help") << "--help" << 0 << "--minutes <N>";
    QTest::newRow("help, short") << "-h" << 0 << "--fullscreen";
    QTest::newRow("help with Qt's options") << "--help-all" << 0 << "--screen <N|NAME>";
    QTest::newRow("version") << "--version" << 0 << "talvenor-countdown 1.0.0\n";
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
    // Errors must be one prefixed line ending in a newline. Help and version exit with 0 and are
    // exempt, as their text has another form.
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
    // The services read this variable by reference, so the test moves time by changing it, and it
    // has to outlive each form.
    double now = 1.8e9;
    const WindowServices services{[&now] { return now; }, [] {}, [](QWidget*, const QUrl&) {}};
    for (const bool start : {false, true}) {
        StartSettings settings;
        settings.minutes = 45;
        settings.start = start;
        TForm9 form(services, settings);
        const auto digit = [&form](const char* name) {
            return form.findChild<TextLabel*>(QString::fromLatin1(name))->text();
        };
        // These checks must come before show(): the scroll bar already holds 45 while the engine
        // and the minute digits are still at zero.
        QCOMPARE(form.findChild<QScrollBar*>(QStringLiteral("sbSetClock"))->value(), 45);
        QCOMPARE(form.engine().state().Counter, 0);
        QCOMPARE(digit("minute0") + digit("minute1"), QStringLiteral("00"));

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The setting arrives through the event loop after exposure, so the test polls until the
        // counter reaches 45 * 60 = 2700.
        QTRY_COMPARE(form.engine().state().Counter, 45 * 60);
        auto* btnStart = form.findChild<QPushButton*>(QStringLiteral("btnStart"));
        QTRY_COMPARE(form.engine().runState(),
                     start ? countdown::RunState::Running : countdown::RunState::Idle);
        QCOMPARE(btnStart->isEnabled(), !start);
        // Just over one second passes, enough for a single step from 2700 to 2699. The clock then
        // stands still, so a slow machine cannot cause a second step.
        now += 1.01;
        if (start)
            QTRY_COMPARE(form.engine().state().Counter, 45 * 60 - 1);
        else
            QTest::qWait(100);
        // When idle there is no change to poll for, so the 100 ms wait above gives a stray tick
        // time to show before the counter is compared.
        QCOMPARE(form.engine().state().Counter, start ? 45 * 60 - 1 : 45 * 60);
    }
}

// This main creates the QApplication that the widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
