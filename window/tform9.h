#pragma once

// The main window. The countdown itself (time left, digits, the tick against
// the wall clock, phases and sounds) lives in countdown::Countdown, which
// knows this window only through countdown::Host. The window builds the
// controls, forwards every button, scroll bar and timer event to the engine,
// and keeps the buttons and the scroll bar in step with the state of the run.

#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "accessibility.h"
#include "countdown.h"
#include "exam_details.h"
#include "engine_timer.h"
#include "state_message.h"
#include "takeover_vote.h"
#include "window_timer.h"

class HallView;
class QPushButton;
class QScrollBar;
class QUrl;
class LinkNotice;
class Picture;
class Shape;
class TextLabel;
namespace exam_link {
class ExamLink;
}

// What the window takes from the machine; tests put fakes in their place.
struct WindowServices {
    std::function<double()> wallClockSeconds;
    std::function<void()> playSystemSound;
    std::function<void(QWidget* window, const QUrl& page)> openWebPage;
    // Each announcement again for the system's screen readers, with the
    // window's native handle; none when left empty.
    accessibility::SystemAnnouncer announceToScreenReaders = {};
    // The screen stays on from START until RESET or the window's end.
    std::function<void()> holdScreen = [] {};
    std::function<void()> releaseScreen = [] {};
    // Readies the sound before the first one is due.
    std::function<void()> prepareSystemSound = [] {};
    // The window's timers, on the same time as wallClockSeconds.
    WindowTimerFactory makeTimer = qtWindowTimer;
    CallLater callLater = qtCallLater;

    static WindowServices system();
};

// What changed in the run, as the window's runChanged() tells the hall view,
// the exam link and the screen readers.
enum class RunChange {
    SettingApplied,  // the setting shown at start-up or taken from the office
    SettingChanged,  // the minutes scroll bar moved
    Started,
    Paused,
    Resumed,
    Reset,
    Ended,           // the run reached zero
    SecondShown,     // the clock shows the next second
    Adopted,         // a room took the office's state, none of the above
};

// How the window starts, as the command line asks.
struct StartSettings {
    int minutes = 30;           // the scroll bar's position
    bool start = false;         // press START once the setting is applied
    QScreen* screen = nullptr;  // for the window and the full-screen view; null: the primary
};

class TForm9 : public QWidget, private countdown::Host {
    Q_OBJECT
public:
    explicit TForm9(WindowServices services = WindowServices::system(),
                    StartSettings settings = {}, QWidget* parent = nullptr);
    ~TForm9() override;

    const countdown::Countdown& engine() const { return m_engine; }

    // The projector view: the whole layout scaled to the largest size that
    // fits the screen the window is on, centred on white. F11 or a
    // double-click on the clock switches; Esc also leaves it.
    bool isFullScreenView() const { return m_fullScreen; }
    void showFullScreenView();
    void showWindowView();
    void toggleFullScreenView();

    // Leads or follows an exam through `link`, which lives as long as the
    // window (tform9_exam.cpp). A follower's controls are locked and its
    // clock shows the lead's; a lead's controls drive the exam.
    void attachExamLink(exam_link::ExamLink* link);

    // The hall view (tform9_hall.cpp): the run and the exam's details full
    // screen for a room of candidates. Ctrl+H switches, Esc leaves it; the
    // window is hidden meanwhile and comes back as it was.
    bool isHallView() const;
    void showHallView();
    void leaveHallView();
    void toggleHallView();
    HallView* hallView() const { return m_hall.get(); }
    // The exam's details the hall view shows, from the command line or the office.
    void setExamDetails(const countdown::ExamDetails& details);
    const countdown::ExamDetails& examDetails() const { return m_details; }
    // Ctrl+D: the details in a dialog; an office sends them to every room.
    void editExamDetails();
    // UTC seconds on the run's clock: a room's corrected to the office's.
    double examClockSeconds() const;

    static constexpr int clientWidth = 773;
    static constexpr int clientHeight = 503;

public slots:
    void FormActivate();
    void sbSetClockChange();
    void btnStartClick();
    void btnPauseClick();
    void btnResetClick();
    void timGOTimer();
    void timBeepTimer();
    void timGPUTimer();
    void imgLogoClick();

signals:
    // Every change of the run, after the window shows it; in a room taking the
    // office's state, the change that state made.
    void runChanged(RunChange change);
    // Ctrl+R in a lead's window: the Rooms window is wanted.
    void roomsWindowRequested();
    // New details for the exam, set here or by the office.
    void examDetailsChanged();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    void applyScale(double scale, QPoint offset);
    void fitLayoutToWindow();
    void placeStripLines();
    void centreOnScreen();
    QScreen* homeScreen() const;

    void applySetting();
    void showControlsFor(countdown::RunState state);
    void announceChange(RunChange change);

    void installHallKey();
    HallView& hall();

    bool following() const;
    void adoptExamState(const exam_link::ExamState& state);
    void holdScreenFor(countdown::RunState state);
    void publishExamState();
    void showExamTitle();
    void showLinkNotice();  // tform9_link_notice.cpp
    void reportExamShown();
    QString examShownText() const;

    // countdown::Host
    void setDigitText(countdown::Place place, std::string_view text) override;
    void repaintNow(countdown::Place place) override;
    void setLabelFontColour(countdown::ClockLabel label, countdown::Rgb colour) override;
    void setLabelBackground(countdown::ClockLabel label, countdown::Rgb colour) override;
    void setRectangleOutline(countdown::Rgb colour) override;
    void setRectangleFill(countdown::Rgb colour) override;
    void sendRectangleToBack() override;
    void playSystemSound() override;
    double wallClockSeconds() const override;
    countdown::Timer& timGO() override { return m_timGO; }
    countdown::Timer& timBeep() override { return m_timBeep; }
    void countdownEnded() override;

    WindowServices m_services;
    StartSettings m_settings;
    countdown::Countdown m_engine{*this};
    // Declared after the engine so that it is destroyed first: its elements read the engine.
    accessibility::WindowAccessibility m_accessibility{*this, m_engine,
                                                       m_services.announceToScreenReaders};
    std::unique_ptr<WindowTimer> windowTimer(const char* name, void (TForm9::*timeout)())
    {
        return m_services.makeTimer(this, QString::fromLatin1(name), false,
                                    [this, timeout] { (this->*timeout)(); });
    }
    EngineTimer m_timGO{windowTimer("timGO", &TForm9::timGOTimer),
                        countdown::Countdown::pollIntervalMs, false};
    EngineTimer m_timGPU{windowTimer("timGPU", &TForm9::timGPUTimer), 5000, true};
    EngineTimer m_timBeep{windowTimer("timBeep", &TForm9::timBeepTimer),
                          countdown::Countdown::firstBeepDelayMs, false};
    bool m_activated = false;
    bool m_placed = false;
    bool m_fullScreen = false;
    bool m_fixSizeOnResize = false;  // the window's size, once a compositor has given it back
    double m_scale = 1.0;
    QPoint m_offset;
    std::optional<QPoint> m_windowPlace;  // where the window was before the full-screen view
    QPointer<QScreen> m_screen;

    exam_link::ExamLink* m_link = nullptr;
    std::optional<exam_link::ExamState> m_examState;  // the lead's last, as a follower heard it
    bool m_adopting = false;
    bool m_linkUp = false;
    QString m_linkDetail;
    bool m_linkNeedsIt = false;
    // The office's take-over whose end no room confirmed, until the invigilator acts.
    std::optional<exam_link::TakeoverVerdict> m_unconfirmedTakeover;
    QString m_baseTitle;
    LinkNotice* m_linkNotice = nullptr;  // the link's line on the screen, with a link
    countdown::ExamDetails m_details;
    std::unique_ptr<HallView> m_hall;  // made when first wanted

    QWidget* Panel1 = nullptr;
    Shape* ClockBackGround = nullptr;
    TextLabel* txtDOT = nullptr;
    std::array<TextLabel*, 6> m_places{};  // indexed by countdown::Place
    QPushButton* btnStart = nullptr;
    QPushButton* btnPause = nullptr;
    QPushButton* btnReset = nullptr;
    QWidget* Panel2 = nullptr;
    Picture* imgLogo = nullptr;
    QWidget* Panel3 = nullptr;
    TextLabel* txtGPU = nullptr;
    TextLabel* txtWebAddr = nullptr;
    QScrollBar* sbSetClock = nullptr;
};
