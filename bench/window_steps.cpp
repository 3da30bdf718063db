// Times every step of the real window from outside the engine. The window is
// TForm9 itself on the real wall clock; only the speaker and the browser are
// left out. Each clock reading is stamped, and a slot connected to the poll
// timer after the window's own runs once the window's handler has returned,
// that is once the six digits have been repainted.
//
// window_steps --minutes M --runs R --start-at UTC_SECONDS [--gap S] [--clock-ahead S]
// Run r is started by a click on START at start-at + r * (M * 60 + gap) and
// counts to zero; the next one begins with a click on RESET. Prints every
// step and each run's end drift (step_log.h), then quits.
// --clock-ahead moves the window's clock that far forward once a run has
// started: the window then catches up one second per poll, which makes a
// hundred steps a second for a profiler. Its lateness figures mean nothing.

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "step_log.h"
#include "tform9.h"

namespace {

double g_clockShift = 0;

// What happens between the clock reading that finds a second passed and the
// sixth label painted: the first window update (where Qt first waits for the
// X server, for the shared image memory) and the labels' paint events.
class StepWatch : public QObject {
public:
    using QObject::QObject;

    void clockRead()
    {
        readAt = bench::Steady::now();
        firstUpdate.reset();
        firstPaint.reset();
        paints = 0;
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest && !firstUpdate)
            firstUpdate = bench::Steady::now();
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (!firstPaint)
                firstPaint = bench::Steady::now();
        }
        return false;
    }

    double firstPaintWaitMs() const
    {
        return firstUpdate && firstPaint ? bench::msBetween(*firstUpdate, *firstPaint) : 0;
    }

    bench::Steady::time_point readAt;
    std::optional<bench::Steady::time_point> firstUpdate, firstPaint;
    int paints = 0;
};

StepWatch* g_watch = nullptr;

struct Options {
    int minutes = 1;
    int runs = 2;
    double startAt = 0;
    double gap = 1;
    double clockAhead = 0;
};

Options parse(int argc, char* argv[])
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* name = argv[i];
        const char* value = argv[i + 1];
        if (std::strcmp(name, "--minutes") == 0)
            o.minutes = std::atoi(value);
        else if (std::strcmp(name, "--runs") == 0)
            o.runs = std::atoi(value);
        else if (std::strcmp(name, "--start-at") == 0)
            o.startAt = std::atof(value);
        else if (std::strcmp(name, "--gap") == 0)
            o.gap = std::atof(value);
        else if (std::strcmp(name, "--clock-ahead") == 0)
            o.clockAhead = std::atof(value);
    }
    if (o.startAt == 0)
        o.startAt = std::ceil(countdown::systemWallClockSeconds()) + 2;
    return o;
}

template <typename W>
W* child(QWidget& form, const char* name)
{
    W* w = form.findChild<W*>(QString::fromLatin1(name));
    if (w == nullptr) {
        std::fprintf(stderr, "window_steps: no %s in the window\n", name);
        std::exit(2);
    }
    return w;
}

void at(double wallSeconds, std::function<void()> action)
{
    const double ms = (wallSeconds - countdown::systemWallClockSeconds()) * 1e3;
    QTimer::singleShot(std::max(0, int(ms)), Qt::PreciseTimer, std::move(action));
}

}  // namespace

int main(int argc, char* argv[])
{
    const Options options = parse(argc, argv);
    QApplication app(argc, argv);

    WindowServices services;
    services.wallClockSeconds = [] {
        g_watch->clockRead();
        return countdown::systemWallClockSeconds() + g_clockShift;
    };
    services.playSystemSound = [] {};
    services.openWebPage = [](QWidget*, const QUrl&) {};

    TForm9 form(services);
    auto* btnStart = child<QPushButton>(form, "btnStart");
    auto* btnReset = child<QPushButton>(form, "btnReset");
    auto* sbSetClock = child<QScrollBar>(form, "sbSetClock");
    auto* timGO = child<QTimer>(form, "timGO");
    StepWatch watch;
    g_watch = &watch;
    form.installEventFilter(&watch);
    for (const char* name : {"second0", "second1", "minute0", "minute1", "hour0", "hour1"})
        child<QWidget>(form, name)->installEventFilter(&watch);
    bench::PollLog polls;

    const double runSeconds = options.minutes * 60.0;
    int run = 0;
    double runStart = 0;
    int counter = -1;
    std::function<void()> startRun = [&] {
        if (run > 0)
            btnReset->click();
        sbSetClock->setValue(options.minutes);
        g_clockShift = 0;
        btnStart->click();
        g_clockShift = options.clockAhead;
        runStart = form.engine().state().ClockStart;
        counter = form.engine().state().Counter;
    };

    QObject::connect(timGO, &QTimer::timeout, &form, [&] {
        const auto& engine = form.engine();
        polls.polled(watch.readAt);
        if (engine.state().Counter == counter)
            return;
        const auto paintedAt = bench::Steady::now();
        const double paintedWall = countdown::systemWallClockSeconds() + g_clockShift;
        counter = engine.state().Counter;
        // ClockStart has already moved on by the second just counted: it is that second's due time.
        bench::printStep(paintedWall - engine.state().ClockStart,
                         bench::msBetween(watch.readAt, paintedAt), watch.paints,
                         watch.firstPaintWaitMs());
        if (engine.runState() != countdown::RunState::Ended)
            return;
        bench::printDrift(run, paintedWall - (runStart + runSeconds));
        polls.runEnded();
        if (++run == options.runs) {
            polls.print();
            QTimer::singleShot(100, &app, &QApplication::quit);
        } else {
            at(options.startAt + run * (runSeconds + options.gap), startRun);
        }
    });

    form.show();
    at(options.startAt, startRun);
    return QApplication::exec();
}
