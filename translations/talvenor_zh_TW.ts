<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>ConnectionProblem</name>
    <message>
        <source>the broker&apos;s name %1 cannot be looked up: %2</source>
        <translation>查不到代理伺服器名稱 %1：%2</translation>
    </message>
    <message>
        <source>%1 port %2 refused the connection: is the broker running, and is this its port?</source>
        <translation>%1 的連接埠 %2 拒絕連線：代理伺服器有在執行嗎？這是它的連接埠嗎？</translation>
    </message>
    <message>
        <source>%1 port %2 cannot be reached from this computer: %3</source>
        <translation>這台電腦連不到 %1 的連接埠 %2：%3</translation>
    </message>
    <message>
        <source>%1 port %2 did not answer within %3 s</source>
        <translation>%1 的連接埠 %2 在 %3 秒內沒有回應</translation>
    </message>
    <message>
        <source>%1 port %2 took the connection but did not begin TLS within %3 s</source>
        <translation>%1 的連接埠 %2 接受了連線，但 %3 秒內沒有開始 TLS</translation>
    </message>
    <message>
        <source>the broker at %1 port %2 did not answer the login within %3 s</source>
        <translation>%1 連接埠 %2 的代理伺服器在 %3 秒內沒有回應登入</translation>
    </message>
    <message>
        <source>the broker&apos;s certificate is signed by %1, an authority this computer does not trust</source>
        <translation>代理伺服器的憑證由 %1 簽發，這台電腦不信任這個憑證授權單位</translation>
    </message>
    <message>
        <source>the broker&apos;s certificate is signed by %1, which is not the authority in %2</source>
        <translation>代理伺服器的憑證由 %1 簽發，不是 %2 裡的憑證授權單位</translation>
    </message>
    <message>
        <source>the broker&apos;s certificate is for %1, not for %2, the name this window connects to</source>
        <translation>代理伺服器的憑證是發給 %1 的，不是發給這個視窗所連線的名稱 %2</translation>
    </message>
    <message>
        <source>the certificate of %1 expired on %2</source>
        <translation>%1 的憑證已於 %2 過期</translation>
    </message>
    <message>
        <source>the certificate of %1 is valid only from %2: is this computer&apos;s clock right?</source>
        <translation>%1 的憑證要到 %2 才生效：這台電腦的時鐘正確嗎？</translation>
    </message>
    <message>
        <source>the broker&apos;s certificate is refused: %1</source>
        <translation>代理伺服器的憑證未通過驗證：%1</translation>
    </message>
    <message>
        <source>%1 port %2 speaks only TLS older than version 1.2, which this program refuses: the broker needs tls_version tlsv1.2 or later</source>
        <translation>%1 的連接埠 %2 只支援 1.2 版以前的 TLS，本程式不接受：代理伺服器須設定 tls_version tlsv1.2 或更新版本</translation>
    </message>
    <message>
        <source>%1 port %2 answered, but not in TLS: it is not the broker&apos;s TLS port</source>
        <translation>%1 的連接埠 %2 有回應，但不是 TLS：這不是代理伺服器的 TLS 連接埠</translation>
    </message>
    <message>
        <source>%1 port %2 closed the connection as TLS began: it looks like a plain MQTT port, not the broker&apos;s TLS port</source>
        <translation>%1 的連接埠 %2 在 TLS 開始時就關閉連線：它看來是未加密的 MQTT 連接埠，不是代理伺服器的 TLS 連接埠</translation>
    </message>
    <message>
        <source>the TLS connection to %1 port %2 failed: %3</source>
        <translation>與 %1 連接埠 %2 的 TLS 連線失敗：%3</translation>
    </message>
    <message>
        <source>the authorities&apos; certificates in %1 cannot be read: %2</source>
        <translation>無法讀取 %1 裡的憑證授權單位憑證：%2</translation>
    </message>
    <message>
        <source>%1 holds no certificate of an authority</source>
        <translation>%1 裡沒有任何憑證授權單位的憑證</translation>
    </message>
    <message>
        <source>the broker refused the account %1 and its password</source>
        <translation>代理伺服器拒絕了帳號 %1 及其密碼</translation>
    </message>
    <message>
        <source>the broker refused the connection: %1</source>
        <translation>代理伺服器拒絕連線：%1</translation>
    </message>
    <message>
        <source>the broker closed the connection: %1</source>
        <translation>代理伺服器關閉了連線：%1</translation>
    </message>
    <message>
        <source>the broker stopped answering</source>
        <translation>代理伺服器不再回應</translation>
    </message>
</context>
<context>
    <name>ExamDetailsDialog</name>
    <message>
        <source>The exam&apos;s details</source>
        <translation>考試資料</translation>
    </message>
    <message>
        <source>&amp;Title:</source>
        <translation>標題(&amp;T)：</translation>
    </message>
    <message>
        <source>&amp;Centre:</source>
        <translation>考場(&amp;C)：</translation>
    </message>
    <message>
        <source>Paper</source>
        <translation>科目</translation>
    </message>
    <message>
        <source>Minutes (0: none)</source>
        <translation>分鐘（0：無）</translation>
    </message>
    <message>
        <source>Title of paper %1</source>
        <translation>第 %1 科的名稱</translation>
    </message>
    <message>
        <source>Minutes of paper %1</source>
        <translation>第 %1 科的分鐘數</translation>
    </message>
    <message>
        <source>&amp;Extra time in percent (e.g. 25, 50):</source>
        <translation>延長時間的百分比（例如 25, 50）(&amp;E)：</translation>
    </message>
    <message>
        <source>Each paper needs a title and %1 to %2 minutes.</source>
        <translation>每一科都要有名稱和 %1 到 %2 分鐘。</translation>
    </message>
    <message>
        <source>Extra times are whole percentages from %1 to %2, each once, at most %3.</source>
        <translation>延長時間是 %1 到 %2 之間的整數百分比，每個只能一次，最多 %3 個。</translation>
    </message>
</context>
<context>
    <name>HallView</name>
    <message>
        <source>Time left</source>
        <translation>剩餘時間</translation>
    </message>
    <message>
        <source>%1 +%2 %</source>
        <extracomment>A paper&apos;s extra-time finish: its title and the percentage, e.g. &quot;Physics +25 %&quot;.</extracomment>
        <translation>%1 +%2 %</translation>
    </message>
    <message>
        <source>Finished: %1</source>
        <extracomment>Announced as a paper&apos;s finish passes: the papers, e.g. &quot;Mathematics&quot;.</extracomment>
        <translation>已結束：%1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
</context>
<context>
    <name>LinkNotice</name>
    <message>
        <source>Tell IT: the exam link refused the account %1 for exam %2 (%3)</source>
        <extracomment>%1 is the broker account (a room&apos;s name), %2 the exam, %3 the reason in English.</extracomment>
        <translation>請通知資訊人員：考試連線拒絕了考試 %2 的帳號 %1（%3）</translation>
    </message>
    <message>
        <source>Lost the exam link since %1 — the rooms count on and get your presses when it is back</source>
        <extracomment>%1 is the time of day the link was lost, &quot;10:42&quot;.</extracomment>
        <translation>自 %1 起考試連線中斷 — 各考場照常計時，連線恢復後即會收到您的操作</translation>
    </message>
    <message>
        <source>Lost the exam office since %1 — the time shown goes on; tell the exams office if this stays</source>
        <extracomment>%1 is the time of day the link was lost, &quot;10:42&quot;.</extracomment>
        <translation>自 %1 起與試務中心失去連線 — 顯示的時間照常進行；若持續如此，請通知試務中心</translation>
    </message>
    <message>
        <source>Lost the exam office since %1 — still trying; tell the exams office if this stays</source>
        <extracomment>%1 is the time of day the link was lost, &quot;10:42&quot;.</extracomment>
        <translation>自 %1 起與試務中心失去連線 — 正在重試；若持續如此，請通知試務中心</translation>
    </message>
    <message>
        <source>Cannot reach the exam office yet, still trying — tell the exams office if this stays</source>
        <translation>尚未連上試務中心，正在重試 — 若持續如此，請通知試務中心</translation>
    </message>
    <message>
        <source>Cannot reach the exam link yet, still trying — the rooms follow once it is up</source>
        <translation>尚未連上考試連線，正在重試 — 連線後各考場即會跟隨</translation>
    </message>
    <message>
        <source>Connecting to the exam link — the rooms follow once it is up</source>
        <translation>正在連接考試連線 — 連線後各考場即會跟隨</translation>
    </message>
    <message>
        <source>Exam office of exam %1 — the rooms follow this timer</source>
        <extracomment>%1 is the exam.</extracomment>
        <translation>考試 %1 的試務中心 — 各考場跟隨此計時器</translation>
    </message>
    <message>
        <source>Waiting for the exam office — the timer starts when the office starts the exam</source>
        <translation>等待試務中心 — 試務中心開始考試時，計時器即開始</translation>
    </message>
    <message>
        <source>Following the exam office (exam %1, room %2) — the timer starts when the office starts the exam</source>
        <extracomment>%1 is the exam, %2 the room.</extracomment>
        <translation>跟隨試務中心（考試 %1，考場 %2）— 試務中心開始考試時，計時器即開始</translation>
    </message>
    <message>
        <source>Following the exam office (exam %1, room %2)</source>
        <extracomment>%1 is the exam, %2 the room.</extracomment>
        <translation>跟隨試務中心（考試 %1，考場 %2）</translation>
    </message>
    <message>
        <source>Connected again: %1</source>
        <extracomment>Spoken once when the link is back; %1 is the line now shown.</extracomment>
        <translation>已重新連線：%1</translation>
    </message>
    <message>
        <source>Took the running exam over, but no room confirmed its end: this PC&apos;s clock decides it — compare with a room&apos;s time</source>
        <translation>已接手進行中的考試，但沒有考場確認結束時間：以本機時鐘為準 — 請與考場的時間比對</translation>
    </message>
    <message>
        <source>Took the running exam over, but only %1 of %2 rooms agree on its end: this PC&apos;s clock decides it, %3 s from the rooms&apos; — compare with a room&apos;s time</source>
        <extracomment>%1 rooms of %2 agree; %3 seconds, signed, &quot;+300&quot; or &quot;-2&quot;.</extracomment>
        <translation>已接手進行中的考試，但結束時間只有 %2 個考場中的 %1 個一致：以本機時鐘為準，與考場相差 %3 秒 — 請與考場的時間比對</translation>
    </message>
</context>
<context>
    <name>RoomsWindow</name>
    <message>
        <source>Rooms of exam %1</source>
        <translation>考試 %1 的考場</translation>
    </message>
    <message>
        <source>Room</source>
        <translation>考場</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>連線狀態</translation>
    </message>
    <message>
        <source>Shows</source>
        <translation>畫面顯示</translation>
    </message>
    <message>
        <source>Clock offset</source>
        <translation>時鐘誤差</translation>
    </message>
    <message>
        <source>Last heard</source>
        <translation>最後回報</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Rooms</source>
        <translation>考場列表</translation>
    </message>
    <message>
        <source>online since %1</source>
        <translation>%1 起已連線</translation>
    </message>
    <message>
        <source>offline since %1</source>
        <translation>%1 起已離線</translation>
    </message>
    <message>
        <source>not measured</source>
        <translation>尚未測量</translation>
    </message>
    <message>
        <source>%1 ms (round trip %2 ms)</source>
        <translation>%1 毫秒（來回 %2 毫秒）</translation>
    </message>
    <message>
        <source>Connected to the broker</source>
        <translation>已連線到代理伺服器</translation>
    </message>
    <message>
        <source>Connecting to the broker</source>
        <translation>正在連線到代理伺服器</translation>
    </message>
    <message>
        <source>Not connected to the broker: %1</source>
        <translation>未連線到代理伺服器：%1</translation>
    </message>
    <message>
        <source>online since %1, %2 screens</source>
        <translation>%1 起已連線，%2 個畫面</translation>
    </message>
</context>
<context>
    <name>TForm9</name>
    <message>
        <source>The exam office controls the timer.</source>
        <translation>計時器由試務中心控制。</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>link up</source>
        <translation>已連線</translation>
    </message>
    <message>
        <source>link down</source>
        <translation>連線中斷</translation>
    </message>
    <message>
        <source>link down: %1</source>
        <translation>連線中斷：%1</translation>
    </message>
    <message>
        <source>exam %1, exam office, %2</source>
        <translation>考試 %1，試務中心，%2</translation>
    </message>
    <message>
        <source>exam %1, room %2, waiting for the exam office, %3</source>
        <translation>考試 %1，考場 %2，等待試務中心，%3</translation>
    </message>
    <message>
        <source>exam %1, room %2, %3</source>
        <translation>考試 %1，考場 %2，%3</translation>
    </message>
    <message>
        <source>Ctrl+H</source>
        <translation>Ctrl+H</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation>Ctrl+D</translation>
    </message>
</context>
<context>
    <name>accessibility</name>
    <message>
        <source>No time left</source>
        <extracomment>The clock at zero, as a screen reader says it.</extracomment>
        <translation>時間到</translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n 小時</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n 分鐘</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n 秒</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 left</source>
        <extracomment>The time left on the clock, as a screen reader says it; %1 is &quot;1 hour 5 minutes&quot;.</extracomment>
        <translation>剩下 %1</translation>
    </message>
    <message>
        <source>Not started</source>
        <translation>尚未開始</translation>
    </message>
    <message>
        <source>Counting down</source>
        <translation>倒數中</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>已暫停</translation>
    </message>
    <message>
        <source>Time is up</source>
        <translation>時間到</translation>
    </message>
    <message>
        <source>Minutes</source>
        <extracomment>The name of the scroll bar that sets the minutes.</extracomment>
        <translation>分鐘數</translation>
    </message>
    <message>
        <source>Length of the countdown, 1 to 180 minutes</source>
        <translation>倒數的時間長度，1 到 180 分鐘</translation>
    </message>
    <message>
        <source>Starts the countdown</source>
        <translation>開始倒數</translation>
    </message>
    <message>
        <source>Pauses the countdown, or resumes it</source>
        <translation>暫停倒數，或繼續倒數</translation>
    </message>
    <message>
        <source>Stops the countdown and sets the clock back to the minutes chosen</source>
        <translation>停止倒數，並把時間重設為選定的分鐘數</translation>
    </message>
    <message>
        <source>Countdown started, %1</source>
        <extracomment>%1 is the time left in words, &quot;16 minutes left&quot;.</extracomment>
        <translation>開始倒數，%1</translation>
    </message>
    <message>
        <source>Countdown paused, %1</source>
        <extracomment>Announced at PAUSE and at RESUME; %1 is the time left in words.</extracomment>
        <translation>暫停倒數，%1</translation>
    </message>
    <message>
        <source>Countdown resumed, %1</source>
        <translation>繼續倒數，%1</translation>
    </message>
    <message>
        <source>Talvenor logo</source>
        <translation>Talvenor 標誌</translation>
    </message>
    <message>
        <source>Opens the maker&apos;s web page</source>
        <translation>開啟製作者的網頁</translation>
    </message>
</context>
<context>
    <name>command line</name>
    <message>
        <source>&quot;%1&quot;</source>
        <extracomment>A value the user typed, or a screen&apos;s name, in quotation marks.</extracomment>
        <translation>「%1」</translation>
    </message>
    <message>
        <source>a whole number of minutes from %1 to %2</source>
        <translation>%1 到 %2 之間的整數分鐘數</translation>
    </message>
    <message>
        <source>a screen number from 0 to %1 or a screen name (%2)</source>
        <extracomment>%1 is the last screen number, %2 the screens&apos; names, each quoted.</extracomment>
        <translation>0 到 %1 的螢幕編號或螢幕名稱（%2）</translation>
    </message>
    <message>
        <source>, </source>
        <extracomment>Between the quoted screen names.</extracomment>
        <translation>、</translation>
    </message>
    <message>
        <source>A classroom countdown timer: set the minutes, press START.</source>
        <extracomment>--help&apos;s first line. START is the button&apos;s caption, the same in every language.</extracomment>
        <translation>課堂用的倒數計時器：設定分鐘數，按下 START。</translation>
    </message>
    <message>
        <source>Minutes to count down, %1 to %2 (default 30).</source>
        <translation>倒數的分鐘數，%1 到 %2（預設 30）。</translation>
    </message>
    <message>
        <source>Start counting as soon as the window is up.</source>
        <translation>視窗一出現就開始倒數。</translation>
    </message>
    <message>
        <source>Open in the full-screen projector view.</source>
        <translation>以全螢幕的投影畫面開啟。</translation>
    </message>
    <message>
        <source>unknown option %1; %2</source>
        <extracomment>%1 is the option as typed, %2 the list of options.</extracomment>
        <translation>無法辨識的選項 %1；%2</translation>
    </message>
    <message>
        <source>--screen needs a value: %1</source>
        <translation>--screen 後面要接一個值：%1</translation>
    </message>
    <message>
        <source>--minutes needs a value: %1</source>
        <translation>--minutes 後面要接一個值：%1</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <extracomment>%1 is Qt&apos;s own message, which ends in a full stop; %2 the list of options.</extracomment>
        <translation>%1%2</translation>
    </message>
    <message>
        <source>unexpected argument %1; %2</source>
        <extracomment>%1 is the argument, quoted; %2 the list of options.</extracomment>
        <translation>多出的參數%1；%2</translation>
    </message>
    <message>
        <source>--minutes takes %1, not %2</source>
        <extracomment>%1 is what it takes, %2 the value given, quoted.</extracomment>
        <translation>--minutes 要接 %1，不能是%2</translation>
    </message>
    <message>
        <source>--screen takes %1, not %2</source>
        <translation>--screen 要接 %1，不能是%2</translation>
    </message>
    <message>
        <source>An exam in several rooms reads its broker, user, password-file (or password) and ca-file from %1; the options override them.</source>
        <translation>多個考場同步的考試，會從 %1
讀取 broker、user、password-file（或 password）和 ca-file；
命令列選項優先於設定檔裡的值。</translation>
    </message>
    <message>
        <source>The screen to show the timer on: its number (0 is the first) or its name. On Wayland the desktop chooses the window&apos;s screen; the full-screen view opens on this one.</source>
        <translation>顯示計時器的螢幕：螢幕編號（第一個是 0）或螢幕名稱。
在 Wayland 上，視窗出現在哪個螢幕由桌面決定；
全螢幕畫面則會開在這個螢幕上。</translation>
    </message>
    <message>
        <source>there is no such file</source>
        <translation>沒有這個檔案</translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation>這不是檔案</translation>
    </message>
    <message>
        <source>%1 cannot read &quot;%2&quot;: %3</source>
        <translation>%1 無法讀取「%2」：%3</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; has no password on its first line</source>
        <translation>%1：「%2」的第一行沒有密碼</translation>
    </message>
    <message>
        <source>an exam name</source>
        <translation>考試名稱</translation>
    </message>
    <message>
        <source>mqtts://host[:port]</source>
        <translation>mqtts://host[:port]</translation>
    </message>
    <message>
        <source>the broker account&apos;s name</source>
        <translation>代理伺服器的帳號名稱</translation>
    </message>
    <message>
        <source>a file</source>
        <translation>檔案名稱</translation>
    </message>
    <message>
        <source>%1 needs a value: %2</source>
        <translation>%1 後面要接一個值：%2</translation>
    </message>
    <message>
        <source>cannot read the settings file &quot;%1&quot;</source>
        <translation>無法讀取設定檔「%1」</translation>
    </message>
    <message>
        <source>&quot;%1&quot; in %2</source>
        <translation>%2 裡的「%1」</translation>
    </message>
    <message>
        <source>--%1 is needed with --lead and --follow (or &quot;%1&quot; in %2)</source>
        <translation>使用 --lead 或 --follow 時需要 --%1（或 %2 裡的「%1」）</translation>
    </message>
    <message>
        <source>%1 is empty</source>
        <translation>%1 是空的</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; may be read by others (mode %3): make it readable by its owner only (chmod 600 %2)</source>
        <translation>%1：「%2」其他人也讀得到（權限 %3）：請改成只有擁有者能讀取（chmod 600 %2）</translation>
    </message>
    <message>
        <source>%1 takes no account or password in the address: use --user and --password-file</source>
        <translation>%1 的位址裡不能有帳號或密碼：請改用 --user 和 --password-file</translation>
    </message>
    <message>
        <source>%1 takes mqtts://host[:port] (TLS, port 8883 if none is given) or mqtt://host[:port] to this computer, not &quot;%2&quot;</source>
        <translation>%1 要接 mqtts://host[:port]（TLS，沒寫連接埠就用 8883），或連到本機的 mqtt://host[:port]，不能是「%2」</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot;: plain mqtt:// goes only to this computer; to reach %3 use --broker mqtts://%3</source>
        <translation>%1「%2」：不加密的 mqtt:// 只能連到本機；要連到 %3 請用 --broker mqtts://%3</translation>
    </message>
    <message>
        <source>Drive the exam named EXAM: this window&apos;s START, PAUSE and RESET are the exam&apos;s, in every room that follows it.</source>
        <translation>主控名為 EXAM 的考試：這個視窗的 START、PAUSE、RESET
會讓跟隨這場考試的每個考場一起動作。</translation>
    </message>
    <message>
        <source>Show the exam named EXAM as the exam office drives it; the controls are locked.</source>
        <translation>依照試務中心的操作顯示名為 EXAM 的考試；
視窗上的按鈕和捲軸會鎖住。</translation>
    </message>
    <message>
        <source>The exam&apos;s MQTT broker: mqtts://host[:port] (TLS, port 8883 by default), or mqtt://host[:port] on this computer only. Setting: broker.</source>
        <translation>考試用的 MQTT 代理伺服器（broker）：
mqtts://host[:port]（TLS，預設連接埠 8883），
或只限本機的 mqtt://host[:port]。設定檔項目：broker。</translation>
    </message>
    <message>
        <source>The broker account; a room&apos;s account name is the room&apos;s name. Setting: user.</source>
        <translation>代理伺服器的帳號；考場的帳號名稱就是考場名稱。
設定檔項目：user。</translation>
    </message>
    <message>
        <source>A file with the account&apos;s password on its first line, readable by its owner only. Setting: password-file (or password, in a settings file readable by its owner only).</source>
        <translation>密碼檔：第一行是帳號的密碼，只能讓擁有者讀取。
設定檔項目：password-file（或 password，
這時設定檔也只能讓擁有者讀取）。</translation>
    </message>
    <message>
        <source>The certificate authority that signed the broker&apos;s certificate (default: the system&apos;s). Setting: ca-file.</source>
        <translation>簽發代理伺服器憑證的憑證授權單位（CA），
預設用系統內建的。設定檔項目：ca-file。</translation>
    </message>
    <message>
        <source>--lead and --follow cannot be given together: a window leads an exam or follows it</source>
        <translation>--lead 和 --follow 不能同時使用：一個視窗只能主控考試或跟隨考試，二選一</translation>
    </message>
    <message>
        <source>--%1 is for a timer that leads or follows an exam: give --lead EXAM or --follow EXAM with it</source>
        <translation>--%1 是給主控或跟隨考試的計時器用的：請一併加上 --lead EXAM 或 --follow EXAM</translation>
    </message>
    <message>
        <source>--%1 takes an exam name of 1 to %2 characters without &apos;/&apos;, &apos;+&apos;, &apos;#&apos; or control characters, not &quot;%3&quot;</source>
        <translation>--%1 要接 1 到 %2 個字元、不含「/」「+」「#」或控制字元的考試名稱，不能是「%3」</translation>
    </message>
    <message>
        <source>%1 takes an account name of 1 to %2 characters without &apos;/&apos;, &apos;+&apos;, &apos;#&apos; or control characters, not &quot;%3&quot;</source>
        <translation>%1 要接 1 到 %2 個字元、不含「/」「+」「#」或控制字元的帳號名稱，不能是「%3」</translation>
    </message>
    <message>
        <source>--minutes and --paper cannot be given together: the run lasts to the last paper&apos;s finish</source>
        <translation>--minutes 和 --paper 不能同時使用：倒數會持續到最後一科結束</translation>
    </message>
    <message>
        <source>TITLE=MINUTES, a title and a whole number of minutes from %1 to %2</source>
        <extracomment>What --paper takes. TITLE and MINUTES stay as they are.</extracomment>
        <translation>TITLE=MINUTES，一個名稱和 %1 到 %2 之間的整數分鐘數</translation>
    </message>
    <message>
        <source>a whole percentage from %1 to %2</source>
        <translation>%1 到 %2 之間的整數百分比</translation>
    </message>
    <message>
        <source>a text of 1 to %1 characters without control characters</source>
        <translation>1 到 %1 個字、不含控制字元的文字</translation>
    </message>
    <message>
        <source>%1 takes %2, not &quot;%3&quot;</source>
        <extracomment>%1 is the option or setting, %2 what it takes, %3 the value given.</extracomment>
        <translation>%1 要的是%2，而不是「%3」</translation>
    </message>
    <message>
        <source>Open in the hall view: the time left and the exam&apos;s details full screen on the --screen, for a room of candidates. Ctrl+H switches between the window and the hall view, Esc leaves it; there S is START, P is PAUSE or RESUME, R is RESET.</source>
        <translation>以考場畫面開啟：在 --screen 的螢幕上全螢幕顯示剩餘時間
和考試資料，給整間考場的考生看。Ctrl+H 在視窗和
考場畫面之間切換，Esc 離開；考場畫面中 S 是 START，
P 是 PAUSE 或 RESUME，R 是 RESET。</translation>
    </message>
    <message>
        <source>The paper&apos;s or exam&apos;s title, shown in the hall view. Setting: title.</source>
        <translation>科目或考試的名稱，顯示在考場畫面上。
設定檔項目：title。</translation>
    </message>
    <message>
        <source>The centre&apos;s name or number, shown in the hall view. Setting: centre.</source>
        <translation>考場的名稱或編號，顯示在考場畫面上。
設定檔項目：centre。</translation>
    </message>
    <message>
        <source>Extra time in percent (e.g. 25): each paper also gets this finish; up to %1. Setting: extra-time (e.g. 25,50).</source>
        <translation>延長時間的百分比（例如 25）：每一科也有這個結束時間；
最多 %1 個。設定檔項目：extra-time（例如 25,50）。</translation>
    </message>
    <message>
        <source>--paper is given %1 times: at most %2 papers start together</source>
        <translation>--paper 給了 %1 次：最多只能有 %2 科同時開始</translation>
    </message>
    <message>
        <source>%1: %2 extra times given, at most %3</source>
        <translation>%1：給了 %2 個延長時間，最多 %3 個</translation>
    </message>
    <message>
        <source>%1 gives %2 % twice</source>
        <translation>%1 重複給了 %2 %</translation>
    </message>
    <message>
        <source>the options are --minutes N, --start, --fullscreen, --screen N|NAME, --help, --version</source>
        <extracomment>After an error. The option names and what they take (N, NAME) stay as they are.</extracomment>
        <translation>可用的選項有 --minutes N、--start、--fullscreen、--screen N|NAME、--help、--version</translation>
    </message>
    <message>
        <source>A paper as TITLE=MINUTES, sat from START with its own length of %1 to %2 minutes; up to %3, the run lasting to the last. Settings: paper1 to paper%3.</source>
        <translation>一科的 TITLE=MINUTES，從 START 開始，
長度 %1 到 %2 分鐘；最多 %3 科，
倒數持續到最後一科結束。
設定檔項目：paper1 到 paper%3。</translation>
    </message>
</context>
<context>
    <name>exam_link::MosquittoTransport</name>
    <message>
        <source>libmosquitto cannot be loaded: %1</source>
        <translation>無法載入 libmosquitto：%1</translation>
    </message>
    <message>
        <source>the broker client cannot be made</source>
        <translation>無法建立 MQTT 用戶端</translation>
    </message>
    <message>
        <source>TLS set-up failed: %1</source>
        <translation>TLS 設定失敗：%1</translation>
    </message>
    <message>
        <source>this build has no broker client</source>
        <translation>這個版本沒有內建 MQTT 用戶端</translation>
    </message>
    <message>
        <source>OpenSSL cannot be loaded: %1</source>
        <translation>無法載入 OpenSSL：%1</translation>
    </message>
</context>
<context>
    <name>hall view</name>
    <message>
        <source>+%1 %</source>
        <extracomment>An extra-time finish: %1 is the percentage, e.g. &quot;+25 %&quot;.</extracomment>
        <translation>+%1 %</translation>
    </message>
    <message>
        <source>finish %1</source>
        <translation>%1 結束</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>剩下 %1</translation>
    </message>
    <message>
        <source>finished; extra time: %1</source>
        <extracomment>A paper past its finish, its extra time still running.</extracomment>
        <translation>已結束；延長時間：%1</translation>
    </message>
    <message>
        <source>finished</source>
        <translation>已結束</translation>
    </message>
    <message>
        <source>Not started</source>
        <translation>尚未開始</translation>
    </message>
    <message>
        <source>Paused at %1</source>
        <extracomment>%1 is the time of day the run was paused.</extracomment>
        <translation>%1 暫停</translation>
    </message>
    <message>
        <source>Time is up</source>
        <translation>時間到</translation>
    </message>
    <message>
        <source>Extra time</source>
        <translation>延長時間</translation>
    </message>
    <message>
        <source>Started %1</source>
        <translation>%1 開始</translation>
    </message>
    <message>
        <source> · </source>
        <translation> · </translation>
    </message>
    <message>
        <source>%1 — %2 — %3</source>
        <extracomment>A paper&apos;s row: its title, its finishes, where it stands.</extracomment>
        <translation>%1 — %2 — %3</translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation>%1，%2，%3</translation>
    </message>
</context>
<context>
    <name>platform</name>
    <message>
        <source>A countdown is shown</source>
        <translation>正在顯示倒數計時</translation>
    </message>
    <message>
        <source>cannot show the window: this is a Wayland session, Qt&apos;s Wayland platform plugin is not installed (package qt6-wayland) and no X11 DISPLAY is set</source>
        <translation>無法顯示視窗：這是 Wayland 工作階段，但沒有安裝 Qt 的 Wayland 平台外掛（套件 qt6-wayland），也沒有設定 X11 的 DISPLAY</translation>
    </message>
    <message>
        <source>no display to show the window on: neither WAYLAND_DISPLAY nor DISPLAY is set</source>
        <translation>沒有可以顯示視窗的螢幕：WAYLAND_DISPLAY 和 DISPLAY 都沒有設定</translation>
    </message>
    <message>
        <source>the desktop offers no way to keep the screen on (no screen saver service, portal or idle inhibiting): it may blank during the countdown</source>
        <translation>這個桌面沒有辦法讓螢幕保持開啟（沒有螢幕保護程式服務、入口（portal）或閒置抑制）：倒數時螢幕可能會變黑</translation>
    </message>
</context>
<context>
    <name>trusted authorities</name>
    <message>
        <source>Windows&apos; store of trusted roots cannot be opened</source>
        <translation>無法開啟 Windows 的受信任根憑證存放區</translation>
    </message>
    <message>
        <source>Windows&apos; store of trusted roots is empty</source>
        <translation>Windows 的受信任根憑證存放區是空的</translation>
    </message>
    <message>
        <source>Windows&apos; trusted roots cannot be written to %1</source>
        <translation>無法將 Windows 的受信任根憑證寫入 %1</translation>
    </message>
</context>
</TS>
