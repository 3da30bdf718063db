// What the program says and prints, in English and in Traditional Chinese:
// the clock in words, the announcements of a run, the controls' names and
// descriptions, --help and the command line's errors. CTest runs this program
// under several locales (CMakeLists.txt); EXPECTED_LANGUAGE names the column
// each row must match there. The window's own captions never change.

#include <QAccessible>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <memory>

#include "accessibility.h"
#include "command_line.h"
#include "tests/fakes/fake_window_services.h"
#include "tests/fakes/window_probe.h"
#include "tform9.h"

class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void timeLeftInWords_data();
    void timeLeftInWords();
    void announcementsOfARun();
    void controls_data();
    void controls();
    void captionsStayAsDrawn();
    void help();
    void commandLineErrors_data();
    void commandLineErrors();

private:
    // The column of this run: English or Chinese.
    QString chosen(const QString& english, const QString& chinese) const
    {
        return m_chinese ? chinese : english;
    }
    bool m_chinese = false;
};

namespace {

// Time stands still unless the test moves it; announcements are collected as
// the window hands them to the system's screen readers.
struct Window {
    fakes::FakeWindowServices fake;
    QStringList& announced = fake.announced;
    std::unique_ptr<TForm9> form;

    Window()
    {
        form = std::make_unique<TForm9>(fake.services());
        form->show();
    }
    // Shown and activated: the form sets its clock at its first activation.
    bool up() const
    {
        return QTest::qWaitForWindowExposed(form.get()) &&
               QTest::qWaitFor([this] { return form->engine().state().Counter == 1800; });
    }
    template <typename T = QWidget>
    T* child(const char* name) const
    {
        return namedControl<T>(*form, name);
    }
    QAccessibleInterface* element(const char* name) const
    {
        return QAccessible::queryAccessibleInterface(child(name));
    }
    // Whole seconds of time, the window's poll counting them.
    void runSeconds(int seconds) { fake.time.advance(seconds * 1000LL); }
    void runTo(int secondsLeft)
    {
        while (form->engine().state().Counter > secondsLeft) runSeconds(1);
    }
    QString clockDescription() const
    {
        return element("ClockBackGround")->text(QAccessible::Description);
    }
};

// Named in --help and in the errors of an exam's settings; never there, so
// every exam setting comes from the command line.
const QString settingsFile = QStringLiteral("/nonexistent/talvenor-countdown/exams.conf");

CommandLine read(const QStringList& arguments)
{
    static const QStringList screens{QStringLiteral("DP-1"), QStringLiteral("HDMI-1")};
    return readCommandLine(QStringList{QStringLiteral("talvenor-countdown")} + arguments, screens,
                           settingsFile);
}

}  // namespace

void TranslationsTest::initTestCase()
{
    const QByteArray expected = qgetenv("EXPECTED_LANGUAGE");
    QVERIFY2(expected == "en" || expected == "zh_TW", "EXPECTED_LANGUAGE is en or zh_TW");
    m_chinese = expected == "zh_TW";
}

void TranslationsTest::timeLeftInWords_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("zero") << 0 << "No time left"
                          << "時間到";
    QTest::newRow("1 s") << 1 << "1 second left"
                         << "剩下 1 秒";
    QTest::newRow("59 s") << 59 << "59 seconds left"
                          << "剩下 59 秒";
    QTest::newRow("1 min") << 60 << "1 minute left"
                           << "剩下 1 分鐘";
    QTest::newRow("1 min 1 s") << 61 << "1 minute 1 second left"
                               << "剩下 1 分鐘 1 秒";
    QTest::newRow("44 min") << 44 * 60 << "44 minutes left"
                            << "剩下 44 分鐘";
    QTest::newRow("1 h") << 3600 << "1 hour left"
                         << "剩下 1 小時";
    QTest::newRow("2 h 59 min 59 s") << 3 * 3600 - 1 << "2 hours 59 minutes 59 seconds left"
                                     << "剩下 2 小時 59 分鐘 59 秒";
}

void TranslationsTest::timeLeftInWords()
{
    QFETCH(int, seconds);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QCOMPARE(accessibility::timeLeftInWords(seconds), chosen(english, chinese));
}

// The six announcements, and the clock's state as a screen reader reads it
// between them.
void TranslationsTest::announcementsOfARun()
{
    Window window;
    QVERIFY(window.up());
    QStringList states{window.clockDescription()};
    window.child<QScrollBar>("sbSetClock")->setValue(16);
    window.child<QPushButton>("btnStart")->click();
    states << window.clockDescription();
    window.runTo(600);
    window.child<QPushButton>("btnPause")->click();
    states << window.clockDescription();
    window.child<QPushButton>("btnPause")->click();
    window.runTo(0);
    window.runSeconds(1);
    states << window.clockDescription();

    const QStringList english{"Countdown started, 16 minutes left",
                              "15 minutes left",
                              "Countdown paused, 10 minutes left",
                              "Countdown resumed, 10 minutes left",
                              "5 minutes left",
                              "Time is up"};
    const QStringList chinese{"開始倒數，剩下 16 分鐘", "剩下 15 分鐘", "暫停倒數，剩下 10 分鐘",
                              "繼續倒數，剩下 10 分鐘", "剩下 5 分鐘",  "時間到"};
    QCOMPARE(window.announced, m_chinese ? chinese : english);
    const QStringList englishStates{"Not started", "Counting down", "Paused", "Time is up"};
    const QStringList chineseStates{"尚未開始", "倒數中", "已暫停", "時間到"};
    QCOMPARE(states, m_chinese ? chineseStates : englishStates);
}

void TranslationsTest::controls_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<bool>("description");  // else the name
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("scroll bar's name") << QByteArray("sbSetClock") << false << "Minutes"
                                       << "分鐘數";
    QTest::newRow("scroll bar") << QByteArray("sbSetClock") << true
                                << "Length of the countdown, 1 to 180 minutes"
                                << "倒數的時間長度，1 到 180 分鐘";
    // A speech-input user says the caption that is drawn.
    QTest::newRow("START's name is its caption") << QByteArray("btnStart") << false << "START"
                                                 << "START";
    QTest::newRow("START") << QByteArray("btnStart") << true << "Starts the countdown"
                           << "開始倒數";
    QTest::newRow("PAUSE's name is its caption") << QByteArray("btnPause") << false << "PAUSE"
                                                 << "PAUSE";
    QTest::newRow("PAUSE") << QByteArray("btnPause") << true
                           << "Pauses the countdown, or resumes it"
                           << "暫停倒數，或繼續倒數";
    QTest::newRow("RESET's name is its caption") << QByteArray("btnReset") << false << "RESET"
                                                 << "RESET";
    QTest::newRow("RESET") << QByteArray("btnReset") << true
                           << "Stops the countdown and sets the clock back to the minutes chosen"
                           << "停止倒數，並把時間重設為選定的分鐘數";
    QTest::newRow("the clock at the start")
        << QByteArray("ClockBackGround") << false << "30 minutes left"
        << "剩下 30 分鐘";
    QTest::newRow("logo") << QByteArray("imgLogo") << false << "Talvenor logo"
                          << "Talvenor 標誌";
    QTest::newRow("logo's description is its tooltip")
        << QByteArray("imgLogo") << true << "Double Click 進入Talvenor"
        << "Double Click 進入Talvenor";
    QTest::newRow("banner link") << QByteArray("txtGPU") << true << "Opens the maker's web page"
                                 << "開啟製作者的網頁";
    QTest::newRow("address link") << QByteArray("txtWebAddr") << true
                                  << "Opens the maker's web page"
                                  << "開啟製作者的網頁";
}

void TranslationsTest::controls()
{
    QFETCH(QByteArray, control);
    QFETCH(bool, description);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    const Window window;
    QVERIFY(window.up());
    QAccessibleInterface* element = window.element(control.constData());
    QVERIFY(element);
    QCOMPARE(element->text(description ? QAccessible::Description : QAccessible::Name),
             chosen(english, chinese));
}

// The title, the banner and the buttons read the same in every language.
void TranslationsTest::captionsStayAsDrawn()
{
    const Window window;
    QVERIFY(window.up());
    QCOMPARE(window.form->windowTitle(), QStringLiteral("Talvenor\u3000倒數計時器"));
    QCOMPARE(window.child<TextLabel>("txtGPU")->text(), QStringLiteral("支持GPU通用公共授權"));
    QCOMPARE(buttonStates(*window.form), QStringLiteral("+-- PAUSE"));
    window.child<QPushButton>("btnStart")->click();
    window.child<QPushButton>("btnPause")->click();
    QCOMPARE(buttonStates(*window.form), QStringLiteral("-++ RESUME"));
    QCOMPARE(window.child<QPushButton>("btnStart")->text(), QStringLiteral("START"));
    QCOMPARE(window.child<QPushButton>("btnReset")->text(), QStringLiteral("RESET"));
    QCOMPARE(clockShown(*window.form), QStringLiteral("00:30 00"));
}

// Qt's own headings and option texts come from Qt's translations.
void TranslationsTest::help()
{
    const CommandLine command = read({QStringLiteral("--help")});
    QCOMPARE(command.exitCode, 0);
    const QString english = QStringLiteral(
        "Usage: %1 [options]\n"
        "A classroom countdown timer: set the minutes, press START.\n"
        "An exam in several rooms reads its broker, user, password-file (or password) and "
        "ca-file from %2; the options override them.\n"
        "\n"
        "Options:\n"
        "  -h, --help              Displays help on commandline options.\n"
        "  --help-all              Displays help including Qt specific options.\n"
        "  -v, --version           Displays version information.\n"
        "  --minutes <N>           Minutes to count down, 1 to 180 (default 30).\n"
        "  --start                 Start counting as soon as the window is up.\n"
        "  --fullscreen            Open in the full-screen projector view.\n"
        "  --screen <N|NAME>       The screen to show the timer on: its number (0 is the\n"
        "                          first) or its name. On Wayland the desktop chooses the\n"
        "                          window's screen; the full-screen view opens on this\n"
        "                          one.\n"
        "  --hall                  Open in the hall view: the time left and the exam's\n"
        "                          details full screen on the --screen, for a room of\n"
        "                          candidates. Ctrl+H switches between the window and the\n"
        "                          hall view, Esc leaves it; there S is START, P is PAUSE\n"
        "                          or RESUME, R is RESET.\n"
        "  --title <TEXT>          The paper's or exam's title, shown in the hall view.\n"
        "                          Setting: title.\n"
        "  --centre <TEXT>         The centre's name or number, shown in the hall view.\n"
        "                          Setting: centre.\n"
        "  --paper <TITLE=MIN>     A paper as TITLE=MINUTES, sat from START with its own\n"
        "                          length of 1 to 300 minutes; up to 6, the run lasting\n"
        "                          to the last. Settings: paper1 to paper6.\n"
        "  --extra-time <PERCENT>  Extra time in percent (e.g. 25): each paper also gets\n"
        "                          this finish; up to 4. Setting: extra-time (e.g.\n"
        "                          25,50).\n"
        "  --lead <EXAM>           Drive the exam named EXAM: this window's START, PAUSE\n"
        "                          and RESET are the exam's, in every room that follows\n"
        "                          it.\n"
        "  --follow <EXAM>         Show the exam named EXAM as the exam office drives\n"
        "                          it; the controls are locked.\n"
        "  --broker <URL>          The exam's MQTT broker: mqtts://host[:port] (TLS,\n"
        "                          port 8883 by default), or mqtt://host[:port] on this\n"
        "                          computer only. Setting: broker.\n"
        "  --user <NAME>           The broker account; a room's account name is the\n"
        "                          room's name. Setting: user.\n"
        "  --password-file <FILE>  A file with the account's password on its first line,\n"
        "                          readable by its owner only. Setting: password-file (or\n"
        "                          password, in a settings file readable by its owner\n"
        "                          only).\n"
        "  --ca-file <FILE>        The certificate authority that signed the broker's\n"
        "                          certificate (default: the system's). Setting: ca-file.\n");
    // Qt wraps by characters, not by their width on a terminal: the Chinese
    // texts carry their own line breaks, each line within 80 columns.
    const QString chinese = QStringLiteral(
        "用法：%1 [選項]\n"
        "課堂用的倒數計時器：設定分鐘數，按下 START。\n"
        "多個考場同步的考試，會從 %2\n"
        "讀取 broker、user、password-file（或 password）和 ca-file；\n"
        "命令列選項優先於設定檔裡的值。\n"
        "\n"
        "選項：\n"
        "  -h, --help              顯示指令列選項的說明。\n"
        "  --help-all              顯示包含 Qt 特有選項的說明。\n"
        "  -v, --version           顯示版本資訊。\n"
        "  --minutes <N>           倒數的分鐘數，1 到 180（預設 30）。\n"
        "  --start                 視窗一出現就開始倒數。\n"
        "  --fullscreen            以全螢幕的投影畫面開啟。\n"
        "  --screen <N|NAME>       顯示計時器的螢幕：螢幕編號（第一個是 0）或螢幕名稱。\n"
        "                          在 Wayland 上，視窗出現在哪個螢幕由桌面決定；\n"
        "                          全螢幕畫面則會開在這個螢幕上。\n"
        "  --hall                  以考場畫面開啟：在 --screen 的螢幕上全螢幕顯示剩餘時間\n"
        "                          和考試資料，給整間考場的考生看。Ctrl+H 在視窗和\n"
        "                          考場畫面之間切換，Esc 離開；考場畫面中 S 是 START，\n"
        "                          P 是 PAUSE 或 RESUME，R 是 RESET。\n"
        "  --title <TEXT>          科目或考試的名稱，顯示在考場畫面上。\n"
        "                          設定檔項目：title。\n"
        "  --centre <TEXT>         考場的名稱或編號，顯示在考場畫面上。\n"
        "                          設定檔項目：centre。\n"
        "  --paper <TITLE=MIN>     一科的 TITLE=MINUTES，從 START 開始，\n"
        "                          長度 1 到 300 分鐘；最多 6 科，\n"
        "                          倒數持續到最後一科結束。\n"
        "                          設定檔項目：paper1 到 paper6。\n"
        "  --extra-time <PERCENT>  延長時間的百分比（例如 25）：每一科也有這個結束時間；\n"
        "                          最多 4 個。設定檔項目：extra-time（例如 25,50）。\n"
        "  --lead <EXAM>           主控名為 EXAM 的考試：這個視窗的 START、PAUSE、RESET\n"
        "                          會讓跟隨這場考試的每個考場一起動作。\n"
        "  --follow <EXAM>         依照試務中心的操作顯示名為 EXAM 的考試；\n"
        "                          視窗上的按鈕和捲軸會鎖住。\n"
        "  --broker <URL>          考試用的 MQTT 代理伺服器（broker）：\n"
        "                          mqtts://host[:port]（TLS，預設連接埠 8883），\n"
        "                          或只限本機的 mqtt://host[:port]。設定檔項目：broker。\n"
        "  --user <NAME>           代理伺服器的帳號；考場的帳號名稱就是考場名稱。\n"
        "                          設定檔項目：user。\n"
        "  --password-file <FILE>  密碼檔：第一行是帳號的密碼，只能讓擁有者讀取。\n"
        "                          設定檔項目：password-file（或 password，\n"
        "                          這時設定檔也只能讓擁有者讀取）。\n"
        "  --ca-file <FILE>        簽發代理伺服器憑證的憑證授權單位（CA），\n"
        "                          預設用系統內建的。設定檔項目：ca-file。\n");
    // Qt names the program as it was started.
    QCOMPARE(command.output, chosen(english, chinese)
                                 .arg(QCoreApplication::arguments().constFirst(), settingsFile));
}

void TranslationsTest::commandLineErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    const QString options = QStringLiteral(
        "the options are --minutes N, --start, --fullscreen, --screen N|NAME, --help, "
        "--version");
    const QString optionsZh = QStringLiteral(
        "可用的選項有 --minutes N、--start、--fullscreen、--screen "
        "N|NAME、--help、--version");
    QTest::newRow("minutes out of range")
        << QStringList{"--minutes", "0"}
        << "--minutes takes a whole number of minutes from 1 to 180, not \"0\""
        << "--minutes 要接 1 到 180 之間的整數分鐘數，不能是「0」";
    QTest::newRow("minutes without a value")
        << QStringList{"--minutes"}
        << "--minutes needs a value: a whole number of minutes from 1 to 180"
        << "--minutes 後面要接一個值：1 到 180 之間的整數分鐘數";
    QTest::newRow("no such screen")
        << QStringList{"--screen", "3"}
        << "--screen takes a screen number from 0 to 1 or a screen name (\"DP-1\", "
           "\"HDMI-1\"), "
           "not \"3\""
        << "--screen 要接 0 到 1 "
           "的螢幕編號或螢幕名稱（「DP-1」、「HDMI-1」），不能是「3」";
    QTest::newRow("screen without a value")
        << QStringList{"--screen"}
        << "--screen needs a value: a screen number from 0 to 1 or a screen name "
           "(\"DP-1\", "
           "\"HDMI-1\")"
        << "--screen 後面要接一個值：0 到 1 "
           "的螢幕編號或螢幕名稱（「DP-1」、「HDMI-1」）";
    QTest::newRow("unknown option")
        << QStringList{"--frobnicate"} << "unknown option --frobnicate; " + options
        << "無法辨識的選項 --frobnicate；" + optionsZh;
    QTest::newRow("unknown short option") << QStringList{"-x"} << "unknown option -x; " + options
                                          << "無法辨識的選項 -x；" + optionsZh;
    QTest::newRow("unexpected argument")
        << QStringList{"--start", "45"} << "unexpected argument \"45\"; " + options
        << "多出的參數「45」；" + optionsZh;
    // Qt's own message, from Qt's translations.
    QTest::newRow("a value for a switch")
        << QStringList{"--start=yes"} << "Unexpected value after '--start'.; " + options
        << "「--start」後發現非預期的值。" + optionsZh;

    // An exam's options.
    const QString broker = QStringLiteral("mqtts://exams.school.example");
    QTest::newRow("leading and following")
        << QStringList{"--lead", "math", "--follow", "math"}
        << "--lead and --follow cannot be given together: a window leads an exam or follows it"
        << "--lead 和 --follow 不能同時使用：一個視窗只能主控考試或跟隨考試，二選一";
    QTest::newRow("broker without an exam")
        << QStringList{"--broker", broker}
        << "--broker is for a timer that leads or follows an exam: give --lead EXAM or "
           "--follow EXAM with it"
        << "--broker 是給主控或跟隨考試的計時器用的：請一併加上 --lead EXAM 或 --follow EXAM";
    QTest::newRow("exam without a name")
        << QStringList{"--lead"} << "--lead needs a value: an exam name"
        << "--lead 後面要接一個值：考試名稱";
    QTest::newRow("password file without a name")
        << QStringList{"--lead", "math", "--password-file"}
        << "--password-file needs a value: a file"
        << "--password-file 後面要接一個值：檔案名稱";
    QTest::newRow("exam name with a slash")
        << QStringList{"--follow", "math/1"}
        << "--follow takes an exam name of 1 to 64 characters without '/', '+', '#' or "
           "control characters, not \"math/1\""
        << "--follow 要接 1 到 64 個字元、不含「/」「+」「#」或控制字元的考試名稱，"
           "不能是「math/1」";
    QTest::newRow("no broker anywhere")
        << QStringList{"--lead", "math"}
        << "--broker is needed with --lead and --follow (or \"broker\" in " + settingsFile + ")"
        << "使用 --lead 或 --follow 時需要 --broker（或 " + settingsFile + " 裡的「broker」）";
    QTest::newRow("account in the broker's address")
        << QStringList{"--lead", "math", "--broker", "mqtts://office:secret@exams.school.example"}
        << "--broker takes no account or password in the address: use --user and "
           "--password-file"
        << "--broker 的位址裡不能有帳號或密碼：請改用 --user 和 --password-file";
    QTest::newRow("plain mqtt to another computer")
        << QStringList{"--lead", "math", "--broker", "mqtt://exams.school.example"}
        << "--broker \"mqtt://exams.school.example\": plain mqtt:// goes only to this "
           "computer; to reach exams.school.example use --broker mqtts://exams.school.example"
        << "--broker「mqtt://exams.school.example」：不加密的 mqtt:// 只能連到本機；"
           "要連到 exams.school.example 請用 --broker mqtts://exams.school.example";
    QTest::newRow("no password file")
        << QStringList{"--lead", "math", "--broker", broker, "--user", "office",
                       "--password-file", "/nonexistent/office.pw"}
        << "--password-file cannot read \"/nonexistent/office.pw\": there is no such file"
        << "--password-file 無法讀取「/nonexistent/office.pw」：沒有這個檔案";
}

void TranslationsTest::commandLineErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    const CommandLine command = read(arguments);
    QCOMPARE(command.exitCode, CommandLine::badUsage);
    QCOMPARE(command.output, "talvenor-countdown: " + chosen(english, chinese) + '\n');
}

QTEST_MAIN(TranslationsTest)
#include "translations_test.moc"
