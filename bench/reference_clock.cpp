// The yardstick for the timer's figures: the least a Qt 6 Widgets program of
// the same design does. A window the size of the timer's with six plain
// QLabels in its fonts, a 10 ms poll of the wall clock, and the six labels
// set and repainted once a second, counted against the wall clock.
//
// reference_clock [--start-at UTC_SECONDS] [--steps N]
// Counting starts at --start-at (default: when the window is first shown).
// With --steps it prints each step's timing (step_log.h) and quits after N.

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "step_log.h"

namespace {

double wallSeconds()
{
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return static_cast<double>(us.count()) / 1e6;
}

QFont pixelFont(int pixels)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

int main(int argc, char* argv[])
{
    double startAt = 0;
    int steps = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--start-at") == 0)
            startAt = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--steps") == 0)
            steps = std::atoi(argv[i + 1]);
    }

    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("reference clock"));
    window.setFixedSize(773, 503);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::blue);
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    struct Place {
        QRect geometry;
        int pixels;
    };
    // Tens and ones of seconds, minutes and hours, where the timer has them.
    const std::array<Place, 6> places{{{{572, 121, 48, 109}, 96},
                                       {{634, 121, 48, 109}, 96},
                                       {{373, 65, 80, 179}, 160},
                                       {{471, 65, 80, 179}, 160},
                                       {{97, 65, 80, 179}, 160},
                                       {{201, 65, 80, 179}, 160}}};
    std::array<QLabel*, 6> labels{};
    for (std::size_t i = 0; i < places.size(); ++i) {
        labels[i] = new QLabel(QStringLiteral("0"), &window);
        labels[i]->setFont(pixelFont(places[i].pixels));
        labels[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        labels[i]->setGeometry(places[i].geometry);
    }
    auto* colon = new QLabel(QStringLiteral(":"), &window);
    colon->setFont(pixelFont(160));
    colon->setGeometry(297, 49, 44, 179);

    bench::PollLog polls;
    int counter = 180 * 60;
    double clockStart = startAt;
    const auto step = [&](bench::Steady::time_point readAt) {
        --counter;
        const int seconds = counter % 60, minutes = counter / 60 % 60, hours = counter / 3600;
        const std::array<int, 6> digits{seconds / 10, seconds % 10, minutes / 10,
                                        minutes % 10, hours / 10,   hours % 10};
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i]->setText(QString::number(digits[i]));
        for (QLabel* label : labels) label->repaint();
        clockStart += 1.0;
        if (steps > 0) {
            bench::printStep(wallSeconds() - clockStart,
                             bench::msBetween(readAt, bench::Steady::now()), 0, 0);
            if (--steps == 0) {
                polls.print();
                QTimer::singleShot(0, &QApplication::quit);
            }
        }
    };

    // Re-armed at the end of each poll, as the timer's poll is, so where the
    // polls fall within a second drifts and lateness is spread alike.
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setSingleShot(true);
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const auto readAt = bench::Steady::now();
        if (steps > 0 && clockStart <= wallSeconds())
            polls.polled(readAt);
        if (clockStart + 1.0 <= wallSeconds())
            step(readAt);
        poll.start();
    });

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.move(screen.center() - window.rect().center());
    window.show();
    QTimer::singleShot(0, [&] {
        if (clockStart == 0)
            clockStart = wallSeconds();
        poll.start();
    });
    return QApplication::exec();
}
