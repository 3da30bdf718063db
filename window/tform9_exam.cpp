// The window's side of an exam sat in several rooms: the lead publishes what
// its buttons and scroll bar do; a follower's controls are locked and its
// engine adopts each state the lead publishes, on its own clock corrected by
// the offset to the lead's.

#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <cmath>

#include "adoption.h"
#include "exam_link.h"
#include "hall_view.h"
#include "shown_log.h"
#include "tform9.h"

using exam_link::ExamPhase;
using exam_link::ExamState;

namespace {

ExamPhase phaseOf(countdown::RunState state)
{
    switch (state) {
    case countdown::RunState::Running: return ExamPhase::Running;
    case countdown::RunState::Paused: return ExamPhase::Paused;
    case countdown::RunState::Ended: return ExamPhase::Ended;
    case countdown::RunState::Idle: break;
    }
    return ExamPhase::Set;
}

}  // namespace

bool TForm9::following() const
{
    return m_link && m_link->role() == exam_link::Role::Follow;
}

void TForm9::attachExamLink(exam_link::ExamLink* link)
{
    m_link = link;
    m_baseTitle = windowTitle();
    connect(link, &exam_link::ExamLink::stateArrived, this, &TForm9::adoptExamState);
    connect(link, &exam_link::ExamLink::linkChanged, this,
            [this](bool up, const QString& detail, bool needsIt) {
        m_linkUp = up;
        m_linkDetail = detail;
        m_linkNeedsIt = !up && needsIt;
        showExamTitle();
        shown_log::link(up);
    });
    if (following()) {
        // A new offset moves the end of the run on this clock.
        connect(link, &exam_link::ExamLink::offsetChanged, this, [this] {
            if (m_examState && m_examState->phase == ExamPhase::Running)
                adoptExamState(*m_examState);
        });
        const QString locked = tr("The exam office controls the timer.");
        for (QWidget* control : {static_cast<QWidget*>(btnStart), static_cast<QWidget*>(btnPause),
                                 static_cast<QWidget*>(btnReset), static_cast<QWidget*>(sbSetClock)}) {
            control->setEnabled(false);
            control->setAccessibleDescription(locked);
        }
    } else {
        // After the window's own handlers, which were connected first.
        for (QPushButton* button : {btnStart, btnPause, btnReset})
            connect(button, &QPushButton::clicked, this, &TForm9::publishExamState);
        connect(sbSetClock, &QScrollBar::valueChanged, this, &TForm9::publishExamState);
        auto* rooms = new QShortcut(QKeySequence(tr("Ctrl+R")), this);
        connect(rooms, &QShortcut::activated, this, &TForm9::roomsWindowRequested);
    }
    showExamTitle();
}

void TForm9::adoptExamState(const ExamState& state)
{
    if (m_link->role() == exam_link::Role::Follow) {
        m_examState = state;
        // The office's details, where it sends any; an office that sends
        // none leaves the room's own.
        if (!state.details.empty() && state.details != m_details)
            setExamDetails(state.details);
    }
    const QSignalBlocker quiet(sbSetClock);
    m_adopting = true;
    const countdown::RunState before = m_engine.runState();
    sbSetClock->setValue(state.minutes);
    const exam_link::Adoption adoption =
        exam_link::adoptionFor(state, m_link->offsetMs(), wallClockSeconds());
    switch (adoption.kind) {
    case exam_link::Adoption::Kind::Setting:
        m_engine.adoptSetting(adoption.minutes);
        break;
    case exam_link::Adoption::Kind::Run:
        m_engine.adoptRun(adoption.endSeconds);
        break;
    case exam_link::Adoption::Kind::Pause:
        m_engine.adoptPause(adoption.secondsLeft);
        break;
    }
    const countdown::RunState after = m_engine.runState();
    if (before == countdown::RunState::Idle && after != countdown::RunState::Idle)
        m_accessibility.runStarted();
    else if ((before == countdown::RunState::Paused) != (after == countdown::RunState::Paused))
        m_accessibility.pauseToggled();
    showExamControls();
    shown_log::shown("state", examShownText());
    m_adopting = false;
    showExamTitle();
    reportExamShown();
    refreshHall();
}

// The buttons, the scroll bar and the screen as after the same presses on
// this window, then locked again for a follower.
void TForm9::showExamControls()
{
    const countdown::RunState state = m_engine.runState();
    const bool idle = state == countdown::RunState::Idle;
    if (idle) {
        m_services.releaseScreen();
    } else if (!sbSetClock->isHidden()) {  // the run begins here
        m_services.holdScreen();
        m_services.callLater(std::chrono::seconds(30), this,
                             [this] { m_services.prepareSystemSound(); });
    }
    sbSetClock->setVisible(idle);
    placeStripLines();
    const bool locked = following();
    btnStart->setEnabled(idle && !locked);
    btnReset->setEnabled(!idle && !locked);
    btnPause->setEnabled((state == countdown::RunState::Running ||
                          state == countdown::RunState::Paused) && !locked);
    btnPause->setText(state == countdown::RunState::Paused ? QStringLiteral("RESUME")
                                                           : QStringLiteral("PAUSE"));
}

void TForm9::publishExamState()
{
    if (!m_link || m_adopting || following())
        return;
    shown_log::shown("state", examShownText());
    ExamState state;
    state.minutes = sbSetClock->value();
    state.phase = phaseOf(m_engine.runState());
    if (state.phase == ExamPhase::Running)
        state.endsAtMs = std::llround(m_engine.runEndSeconds() * 1000.0);
    if (state.phase == ExamPhase::Paused)
        state.msLeft = std::llround(m_engine.secondsLeft() * 1000.0);
    state.details = m_details;
    m_link->publishState(state);
    reportExamShown();
}

void TForm9::showExamTitle()
{
    const QString link = m_linkUp ? tr("link up")
                         : m_linkDetail.isEmpty() ? tr("link down")
                                                  : tr("link down: %1").arg(m_linkDetail);
    QString part;
    if (!following())
        part = tr("exam %1, exam office, %2").arg(m_link->exam(), link);
    else if (!m_examState)
        part = tr("exam %1, room %2, waiting for the exam office, %3")
                   .arg(m_link->exam(), m_link->room(), link);
    else
        part = tr("exam %1, room %2, %3").arg(m_link->exam(), m_link->room(), link);
    if (!m_details.title.empty())
        part += QStringLiteral(" \u2014 ") + QString::fromStdString(m_details.title);
    setWindowTitle(m_baseTitle + QStringLiteral(" \u2014 ") + part);
    if (m_hall)
        m_hall->setWindowTitle(windowTitle());
    setAccessibleDescription(part);
    showLinkNotice();
}

QString TForm9::examShownText() const
{
    const countdown::State& s = m_engine.state();
    return QStringLiteral("%1:%2:%3 %4")
        .arg(s.HH, 2, 10, QLatin1Char('0'))
        .arg(s.MM, 2, 10, QLatin1Char('0'))
        .arg(s.SS, 2, 10, QLatin1Char('0'))
        .arg(exam_link::phaseName(phaseOf(m_engine.runState())));
}

void TForm9::reportExamShown()
{
    m_link->reportShown(examShownText());
}
