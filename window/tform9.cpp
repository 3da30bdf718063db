#include "tform9.h"

#include <QEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "hall_view.h"
#include "link_rules.h"
#include "platform/screen_keeper.h"
#include "platform/screen_reader.h"
#include "platform/system_sound.h"
#include "platform/web_page.h"
#include "run_controls.h"
#include "picture.h"
#include "shape.h"
#include "shown_log.h"
#include "text_label.h"

namespace {

QColor toQColor(countdown::Rgb c)
{
    return QColor(c.r, c.g, c.b);
}

}  // namespace

WindowServices WindowServices::system()
{
    // Shared by the two calls and kept as long as the window keeps them; its
    // end gives back what it holds.
    auto keeper = std::make_shared<platform::ScreenKeeper>();
    return {countdown::systemWallClockSeconds, platform::playSystemSound, platform::openWebPage,
            platform::announceToScreenReaders, [keeper] { keeper->hold(); },
            [keeper] { keeper->release(); }, platform::prepareSystemSound};
}

TForm9::TForm9(WindowServices services, StartSettings settings, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_settings(settings),
      m_screen(settings.screen)
{
    buildLayout();
    m_engine.setMinutesSet(sbSetClock->value());
    m_accessibility.describeControls();
    connect(this, &TForm9::runChanged, this, &TForm9::announceChange);
    installHallKey();
}

TForm9::~TForm9() = default;

bool TForm9::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

void TForm9::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        if (!m_fullScreen)
            centreOnScreen();
        // Without a window manager nothing activates the window: apply the
        // setting once the window is up all the same.
        QTimer::singleShot(0, this, [this] {
            activateWindow();
            sbSetClock->setFocus();
            FormActivate();
            if (m_settings.start && btnStart->isEnabled())
                btnStart->click();
        });
    }
}

// Runs once: later activations (focus moves, switching applications) must
// never reset a running countdown.
void TForm9::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    // A room (or an office taking a running exam over) may have adopted the
    // exam's run before its window was first activated: the setting must not
    // overwrite the time left, or the poll would count down to it at once.
    if (m_engine.runState() != countdown::RunState::Idle)
        return;
    applySetting();
    emit runChanged(RunChange::SettingApplied);
}

void TForm9::sbSetClockChange()
{
    applySetting();
    emit runChanged(RunChange::SettingChanged);
}

void TForm9::applySetting()
{
    const int minutes = sbSetClock->value();
    m_engine.sbSetClockChange(minutes);
    btnStart->setEnabled(minutes > 0 && !following());
}

void TForm9::showControlsFor(countdown::RunState state)
{
    const countdown::Controls shown = countdown::controlsFor(state, following());
    btnStart->setEnabled(shown.start);
    btnReset->setEnabled(shown.reset);
    btnPause->setEnabled(shown.pause);
    btnPause->setText(QString::fromLatin1(shown.pauseCaption));
    if (sbSetClock->isHidden() == shown.setting) {
        sbSetClock->setVisible(shown.setting);
        placeStripLines();
    }
}

void TForm9::btnStartClick()
{
    m_engine.startRun();
    m_services.holdScreen();
    // The first sound of a run is a minute away at the least: the sound
    // server is connected on the way there, not at start-up, so the sound
    // library stays unloaded until a run is well under way.
    m_services.callLater(std::chrono::seconds(30), this, [this] { m_services.prepareSystemSound(); });
    showControlsFor(m_engine.runState());
    btnPause->setFocus();
    emit runChanged(RunChange::Started);
}

void TForm9::btnPauseClick()
{
    m_engine.togglePause();
    // Pressed as the last second passed: the run has ended instead.
    if (m_engine.runState() == countdown::RunState::Ended)
        return;
    showControlsFor(m_engine.runState());
    btnPause->repaint();
    emit runChanged(m_engine.runState() == countdown::RunState::Paused ? RunChange::Paused
                                                                       : RunChange::Resumed);
}

void TForm9::btnResetClick()
{
    m_engine.reset();
    m_services.releaseScreen();
    showControlsFor(m_engine.runState());
    btnStart->setFocus();
    applySetting();
    emit runChanged(RunChange::Reset);
}

void TForm9::timGOTimer()
{
    const int shown = m_engine.state().Counter;
    m_engine.timGOTimer();
    // After the whole step: in the middle of it the time left is not yet
    // that of the second shown.
    if (m_engine.state().Counter != shown)
        emit runChanged(RunChange::SecondShown);
    m_accessibility.polled();
    // The room page sends its status at the same seconds (link_rules.h).
    if (m_link && m_engine.state().Counter % link_rules::status::everySeconds == 0)
        reportExamShown();
    if (m_link && shown_log::enabled())
        shown_log::shown("step", examShownText());
}

void TForm9::announceChange(RunChange change)
{
    if (change == RunChange::Started)
        m_accessibility.runStarted();
    else if (change == RunChange::Paused || change == RunChange::Resumed)
        m_accessibility.pauseToggled();
}

void TForm9::timBeepTimer()
{
    m_engine.timBeepTimer();
}

void TForm9::timGPUTimer()
{
    m_timGPU.setEnabled(false);
    txtGPU->setText(QStringLiteral("Talvenor"));
    m_accessibility.nameChanged(txtGPU);
}

void TForm9::imgLogoClick()
{
    m_services.openWebPage(this, platform::makerPageUrl());
}

void TForm9::countdownEnded()
{
    showControlsFor(countdown::RunState::Ended);
    btnReset->setFocus();
    emit runChanged(RunChange::Ended);
}

void TForm9::setDigitText(countdown::Place place, std::string_view text)
{
    m_places[static_cast<int>(place)]->setText(
        QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void TForm9::repaintNow(countdown::Place place)
{
    m_places[static_cast<int>(place)]->repaint();
}

namespace {

TextLabel* labelOf(countdown::ClockLabel label, const std::array<TextLabel*, 6>& places,
                   TextLabel* colon)
{
    using countdown::ClockLabel;
    using countdown::Place;
    switch (label) {
    case ClockLabel::hour0: return places[static_cast<int>(Place::hour0)];
    case ClockLabel::hour1: return places[static_cast<int>(Place::hour1)];
    case ClockLabel::minute0: return places[static_cast<int>(Place::minute0)];
    case ClockLabel::minute1: return places[static_cast<int>(Place::minute1)];
    case ClockLabel::second0: return places[static_cast<int>(Place::second0)];
    case ClockLabel::second1: return places[static_cast<int>(Place::second1)];
    case ClockLabel::txtDOT: return colon;
    }
    return colon;
}

}  // namespace

void TForm9::setLabelFontColour(countdown::ClockLabel label, countdown::Rgb colour)
{
    labelOf(label, m_places, txtDOT)->setFontColour(toQColor(colour));
}

void TForm9::setLabelBackground(countdown::ClockLabel label, countdown::Rgb colour)
{
    labelOf(label, m_places, txtDOT)->setBackgroundColour(toQColor(colour));
}

void TForm9::setRectangleOutline(countdown::Rgb colour)
{
    ClockBackGround->setOutline(toQColor(colour));
}

void TForm9::setRectangleFill(countdown::Rgb colour)
{
    ClockBackGround->setFill(toQColor(colour));
}

void TForm9::sendRectangleToBack()
{
    ClockBackGround->lower();
}

void TForm9::playSystemSound()
{
    m_services.playSystemSound();
}

double TForm9::wallClockSeconds() const
{
    return m_services.wallClockSeconds();
}
