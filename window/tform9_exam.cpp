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
#include <utility>

#include "adoption.h"
#include "run_mapping.h"
#include "exam_link.h"
#include "hall_view.h"
#include "network_text.h"
#include "shown_log.h"
#include "tform9.h"

using exam_link::ExamPhase;
using exam_link::ExamState;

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
        // The reason may quote a certificate's names, which anyone can choose.
        m_linkDetail = network_text::shown(detail, 4 * network_text::maxShownChars);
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
        // What the office's controls change; a room's own run follows the
        // office's end, so its end is not published.
        connect(this, &TForm9::runChanged, this, [this](RunChange change) {
            switch (change) {
            case RunChange::SettingChanged:
            case RunChange::Started:
            case RunChange::Paused:
            case RunChange::Resumed:
            case RunChange::Reset:
                publishExamState();
                break;
            default:
                break;
            }
        });
        connect(link, &exam_link::ExamLink::takeoverUnconfirmed, this,
                [this](const exam_link::TakeoverVerdict& verdict) {
            m_unconfirmedTakeover = verdict;
            showLinkNotice();
        });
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
    m_engine.setMinutesSet(state.minutes);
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
    holdScreenFor(after);
    showControlsFor(after);
    shown_log::shown("state", examShownText());
    RunChange change = RunChange::Adopted;
    if (before == countdown::RunState::Idle && after != countdown::RunState::Idle)
        change = RunChange::Started;
    else if (before == countdown::RunState::Paused && after != countdown::RunState::Paused)
        change = RunChange::Resumed;
    else if (before != countdown::RunState::Paused && after == countdown::RunState::Paused)
        change = RunChange::Paused;
    emit runChanged(change);
    m_adopting = false;
    showExamTitle();
    reportExamShown();
}

// The screen is kept on from the run's start to its reset, as after the same
// presses on this window: the setting still shown means the run begins here.
void TForm9::holdScreenFor(countdown::RunState state)
{
    if (state == countdown::RunState::Idle) {
        m_services.releaseScreen();
    } else if (!sbSetClock->isHidden()) {
        m_services.holdScreen();
        m_services.callLater(std::chrono::seconds(30), this,
                             [this] { m_services.prepareSystemSound(); });
    }
}

void TForm9::publishExamState()
{
    if (!m_link || m_adopting || following())
        return;
    if (std::exchange(m_unconfirmedTakeover, std::nullopt))
        showLinkNotice();
    shown_log::shown("state", examShownText());
    m_link->publishState(exam_link::stateOfRun({m_engine.runState(), m_engine.minutesSet(),
                                                m_engine.runEndSeconds(), m_engine.secondsLeft(),
                                                m_details, m_engine.state().Counter}));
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
    return exam_link::shownText(m_engine.state(), m_engine.runState());
}

void TForm9::reportExamShown()
{
    m_link->reportShown(examShownText());
}
