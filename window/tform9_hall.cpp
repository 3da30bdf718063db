// The window's side of the hall view: the view made when it is first
// wanted (or when the exam's details give finishes to ring), fed with the
// run at each of its changes, and the keys that switch between the two.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include "exam_details_dialog.h"
#include "exam_link.h"
#include "hall_view.h"
#include "tform9.h"

void TForm9::installHallKey()
{
    auto* key = new QShortcut(QKeySequence(tr("Ctrl+H")), this);
    connect(key, &QShortcut::activated, this, &TForm9::toggleHallView);
    auto* details = new QShortcut(QKeySequence(tr("Ctrl+D")), this);
    connect(details, &QShortcut::activated, this, &TForm9::editExamDetails);
}

void TForm9::editExamDetails()
{
    // A room shows the office's details.
    if (following())
        return;
    ExamDetailsDialog dialog(m_details, this);
    if (dialog.exec() == QDialog::Accepted)
        setExamDetails(dialog.details());
}

HallView& TForm9::hall()
{
    if (m_hall)
        return *m_hall;
    HallView::Source source{
        [this] { return m_engine.runState(); },
        [this] { return m_engine.secondsLeft(); },
        [this] { return m_engine.minutesSet(); },
        [this] { return examClockSeconds(); },
        [this] { m_services.playSystemSound(); },
        [this](const QString& text) {
            const QWindow* window = m_hall ? m_hall->windowHandle() : nullptr;
            if (m_services.announceToScreenReaders && window)
                m_services.announceToScreenReaders(window->winId(), text.toStdU16String());
        },
        m_services.makeTimer,
    };
    m_hall = std::make_unique<HallView>(std::move(source), this);
    m_hall->setDetails(m_details);
    connect(this, &TForm9::runChanged, m_hall.get(), &HallView::refresh);
    const auto press = [](QPushButton* button) {
        if (button->isEnabled())
            button->click();
    };
    connect(m_hall.get(), &HallView::leaveRequested, this, &TForm9::leaveHallView);
    connect(m_hall.get(), &HallView::startRequested, this, [=, this] { press(btnStart); });
    connect(m_hall.get(), &HallView::pauseRequested, this, [=, this] { press(btnPause); });
    connect(m_hall.get(), &HallView::resetRequested, this, [=, this] { press(btnReset); });
    connect(m_hall.get(), &HallView::otherKey, this, [this](QKeyEvent* event) {
        if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_F11) {
            leaveHallView();
            showFullScreenView();
            return;
        }
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                       event->isAutoRepeat(), event->count());
        QCoreApplication::sendEvent(focusWidget() ? focusWidget() : this, &copy);
    });
    if (m_link)
        showLinkNotice();
    return *m_hall;
}

double TForm9::examClockSeconds() const
{
    // A room's clock as the office's, the same correction its run has.
    return wallClockSeconds() + (following() ? m_link->offsetMs() / 1000.0 : 0.0);
}

void TForm9::setExamDetails(const countdown::ExamDetails& details)
{
    m_details = details;
    // Later finishes ring whether the hall view is shown or not.
    if (m_hall || !details.papers.empty() || !details.extraPercents.empty())
        hall().setDetails(details);
    // The papers set the run while it is still to start.
    if (!details.papers.empty() && m_engine.runState() == countdown::RunState::Idle && !following())
        sbSetClock->setValue(countdown::runMinutesFor(details, m_engine.minutesSet()));
    if (m_link) {
        showExamTitle();
        publishExamState();
    }
    emit examDetailsChanged();
}

bool TForm9::isHallView() const
{
    return m_hall && m_hall->isVisible();
}

void TForm9::toggleHallView()
{
    if (isHallView())
        leaveHallView();
    else
        showHallView();
}

void TForm9::showHallView()
{
    HallView& view = hall();
    QScreen* target = isVisible() ? screen() : homeScreen();
    if (target) {
        view.setScreen(target);
        view.setGeometry(target->geometry());
    }
    view.setWindowTitle(windowTitle());
    view.refresh();
    view.showFullScreen();
    view.activateWindow();
    if (!m_activated) {
        // Opened in the hall view: the window's first showing does not
        // apply the setting and press START, so the view does.
        QTimer::singleShot(0, this, [this] {
            FormActivate();
            if (m_settings.start && btnStart->isEnabled())
                btnStart->click();
            // Once: the window's first showing later must not press it again.
            m_settings.start = false;
        });
    }
    hide();
}

void TForm9::leaveHallView()
{
    if (!m_hall || !m_hall->isVisible())
        return;
    m_hall->hide();
    if (m_fullScreen)
        showFullScreen();
    else
        show();
    activateWindow();
}
