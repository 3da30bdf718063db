#include "hall_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <cmath>

#include "hall_digits.h"
#include "link_notice_widget.h"

namespace {

// The link's line at scale 1: a strip of this width, scaled to the view's.
const QRect linkPlace{0, 0, 1000, 24};
constexpr int linkPixels = 13;

// Share of the view's height for each part; the digits take the rest.
constexpr double headerShare = 0.055;
constexpr double statusShare = 0.05;
constexpr double timesShare = 0.04;
constexpr double rowShare = 0.04;

}  // namespace

HallView::HallView(Source source, QWidget* window)
    : QWidget(nullptr), m_source(std::move(source))
{
    setObjectName(QStringLiteral("hallView"));
    setWindowTitle(window->windowTitle());
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, hallDark);
    colours.setColor(QPalette::WindowText, hallLight);
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    m_centre = addLabel("hallCentre", left, Qt::AlignLeft);
    m_title = addLabel("hallTitle", left, Qt::AlignLeft);
    m_timeOfDay = addLabel("hallTimeOfDay", right, Qt::AlignRight);
    m_date = addLabel("hallDate", right, Qt::AlignRight);
    header->addLayout(left, 1);
    header->addLayout(right, 0);
    layout->addLayout(header);
    m_status = addLabel("hallStatus", layout, Qt::AlignHCenter);
    m_digits = new HallDigits(this);
    m_digits->setAccessibleName(tr("Time left"));
    layout->addWidget(m_digits, 1);
    m_times = addLabel("hallTimes", layout, Qt::AlignHCenter);
    m_rowsLayout = new QVBoxLayout;
    layout->addLayout(m_rowsLayout);
    // The line places itself in its strip, scaled with the view's width.
    m_linkStrip = new QWidget(this);
    m_linkStrip->hide();
    m_link = new LinkNotice(linkPlace, linkPixels, {}, m_linkStrip);
    layout->addWidget(m_linkStrip);

    m_next = m_source.timers(this, QStringLiteral("hallNext"), true, [this] { refresh(); });
    fitFonts();
}

QLabel* HallView::addLabel(const char* name, QVBoxLayout* layout, Qt::Alignment alignment)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return label;
}

void HallView::setDetails(const countdown::ExamDetails& details)
{
    m_details = details;
    refresh();
}

void HallView::showLink(const link_notice::Link& link)
{
    m_linkStrip->show();
    m_link->showLink(link, QDateTime::fromMSecsSinceEpoch(std::llround(m_source.clock() * 1000.0)));
}

void HallView::setText(QLabel* label, const QString& text, const QString& spoken)
{
    // QLabel repaints only for a new text.
    label->setText(text);
    label->setVisible(!text.isEmpty());
    label->setAccessibleName(spoken.isEmpty() ? text : spoken);
}

void HallView::refresh()
{
    const double now = m_source.clock();
    const countdown::RunState state = m_source.state();
    const int runMinutes = m_source.runMinutes();
    m_timeline.observe(state, m_source.secondsLeft(), runMinutes * 60, now);
    const countdown::HallNumbers numbers =
        countdown::hallNumbersAt(m_details, runMinutes, state, m_timeline, now, m_lastExamSeconds);
    m_lastExamSeconds = numbers.examSeconds;
    ringPassedFinishes(numbers);

    const QString statusBefore = m_face.status;
    m_face = hallFaceOf(numbers, m_details, now, locale());
    // The hall's own moments after the run's end: the extra time, and its
    // end. The run's (start, pause, 15 and 5 minutes, its end when nothing
    // follows) the window announces.
    if (m_face.status != statusBefore && !m_face.status.isEmpty() &&
        state == countdown::RunState::Ended && !numbers.runEndIsLast)
        announce(m_face.status);
    setText(m_centre, m_face.centre);
    setText(m_title, m_face.title);
    setText(m_date, m_face.date);
    setText(m_timeOfDay, m_face.timeOfDay);
    setText(m_status, m_face.status);
    m_digits->show(m_face.digits, m_face.ink, m_face.paper);
    m_digits->setAccessibleDescription(m_face.spokenDigits);
    setText(m_times, m_face.times);
    if (m_rows.size() != m_face.rows.size()) {
        qDeleteAll(m_rows);
        m_rows.clear();
        for (qsizetype i = 0; i < m_face.rows.size(); ++i) {
            auto* row = new QLabel(this);
            row->setObjectName(QStringLiteral("hallRow%1").arg(i + 1));
            row->setTextFormat(Qt::PlainText);
            row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_rowsLayout->addWidget(row);
            m_rows.append(row);
        }
        fitFonts();
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        setText(m_rows[i], m_face.rows[i].text, m_face.rows[i].spokenName);
    scheduleNext();
}

// Each finish beside the run's own end rings once as its second passes on
// screen, with one sound for those at one moment.
void HallView::ringPassedFinishes(const countdown::HallNumbers& numbers)
{
    if (numbers.passed.empty())
        return;
    m_source.playEndSound();
    QStringList finished;
    for (const countdown::Finish& finish : numbers.passed) {
        QString paper = QString::fromStdString(numbers.papers[finish.paper].paper.title);
        if (finish.percent > 0)
            //: A paper's extra-time finish: its title and the percentage, e.g. "Physics +25 %".
            paper = tr("%1 +%2 %").arg(paper).arg(finish.percent).trimmed();
        finished << paper;
    }
    //: Announced as a paper's finish passes: the papers, e.g. "Mathematics".
    announce(tr("Finished: %1").arg(finished.join(tr(", "))));
}

void HallView::announce(const QString& text)
{
    m_digits->announce(text);
    if (m_source.announceToSystem && isVisible())
        m_source.announceToSystem(text);
}

// The next change: the next whole second of the time of day, or of the
// exam once the run has ended; while it runs, the window's poll tells the
// view of each new second.
void HallView::scheduleNext()
{
    const double now = m_source.clock();
    double wait = std::ceil(now + 1e-6) - now;
    if (m_source.state() == countdown::RunState::Ended) {
        const double elapsed = m_timeline.elapsed(now);
        wait = std::min(wait, std::ceil(elapsed + 1e-6) - elapsed);
    }
    m_next->start(std::max(1, int(std::ceil(wait * 1000.0)) + 1));
}

void HallView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape ||
        (event->key() == Qt::Key_H && modifiers == Qt::ControlModifier)) {
        emit leaveRequested();
        return;
    }
    if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) {
        switch (event->key()) {
        case Qt::Key_S: emit startRequested(); return;
        case Qt::Key_P: emit pauseRequested(); return;
        case Qt::Key_R: emit resetRequested(); return;
        default: break;
        }
    }
    emit otherKey(event);
}

// A button of the window is pressed on the key's release (Space).
void HallView::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: case Qt::Key_H: case Qt::Key_S: case Qt::Key_P: case Qt::Key_R: return;
    default: emit otherKey(event);
    }
}

void HallView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitFonts();
}

void HallView::fitFonts()
{
    const int h = std::max(height(), 200);
    const auto sized = [h](QWidget* widget, double share, bool bold) {
        QFont font = widget->font();
        font.setPixelSize(std::max(8, int(h * share * 0.7)));
        font.setBold(bold);
        widget->setFont(font);
        widget->setFixedHeight(std::max(10, int(h * share)));
    };
    sized(m_centre, headerShare * 0.8, false);
    sized(m_title, headerShare, true);
    sized(m_timeOfDay, headerShare, true);
    sized(m_date, headerShare * 0.8, false);
    sized(m_status, statusShare, true);
    sized(m_times, timesShare, false);
    for (QLabel* row : m_rows)
        sized(row, rowShare, false);
    const double linkScale = std::max(1, width() - 24) / double(linkPlace.width());
    m_link->setScale(linkScale);
    m_linkStrip->setFixedHeight(int(std::ceil(linkPlace.height() * linkScale)) + 1);
}
