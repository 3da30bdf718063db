#pragma once

// The hall view: the run full screen for a room of candidates, beside the
// window (which stays as it is). It draws what hall_face.h words of the
// hall's numbers (hall_numbers.h) at each refresh, and repaints only
// what changed: the digits and the time of day each second. Its keys: Esc
// and Ctrl+H back to the window, S START, P PAUSE or RESUME, R RESET; any
// other key goes to the window, as if pressed there.

#include <QLabel>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "hall_face.h"
#include "link_notice.h"
#include "window_timer.h"

class HallDigits;
class LinkNotice;
class QVBoxLayout;
class TForm9;

class HallView : public QWidget {
    Q_OBJECT
public:
    // What the view reads of the run, and the speaker for the later finishes.
    struct Source {
        std::function<countdown::RunState()> state;
        std::function<double()> secondsLeft;  // of the run, with its fraction
        std::function<int()> runMinutes;
        std::function<double()> clock;        // UTC seconds, the run's clock
        std::function<void()> playEndSound;
        // Each announcement again for the system's screen readers.
        std::function<void(const QString& text)> announceToSystem = {};
        // The view's timer, on the same time as `clock`.
        WindowTimerFactory timers = qtWindowTimer;
    };

    HallView(Source source, QWidget* window);

    void setDetails(const countdown::ExamDetails& details);
    const countdown::ExamDetails& details() const { return m_details; }
    // The link's line; none for a timer without a link.
    void showLink(const link_notice::Link& link);

    // Reads the run again and shows what changed; plays a finish that has
    // just passed. Called on every change of the run and each second.
    void refresh();

    const HallFace& face() const { return m_face; }
    const countdown::ExamTimeline& timeline() const { return m_timeline; }

signals:
    void leaveRequested();
    void startRequested();
    void pauseRequested();
    void resetRequested();
    void otherKey(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* addLabel(const char* name, QVBoxLayout* layout, Qt::Alignment alignment);
    void setText(QLabel* label, const QString& text, const QString& spoken = {});
    void fitFonts();
    void scheduleNext();
    void ringPassedFinishes(const countdown::HallNumbers& numbers);
    void announce(const QString& text);

    Source m_source;
    countdown::ExamDetails m_details;
    countdown::ExamTimeline m_timeline;
    HallFace m_face;
    double m_lastExamSeconds = -1;
    std::unique_ptr<WindowTimer> m_next;  // the next change to show

    QLabel* m_centre = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_timeOfDay = nullptr;
    QLabel* m_status = nullptr;
    HallDigits* m_digits = nullptr;
    QLabel* m_times = nullptr;
    QList<QLabel*> m_rows;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_linkStrip = nullptr;
    LinkNotice* m_link = nullptr;
};
