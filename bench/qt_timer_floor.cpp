// What Qt's event loop adds to a 10 ms poll: one precise timer reading the
// wall clock, no window. Runs until it is ended.

#include <QCoreApplication>
#include <QTimer>
#include <chrono>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    volatile long long sink = 0;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&sink] {
        sink = std::chrono::system_clock::now().time_since_epoch().count();
    });
    poll.start(10);
    return QCoreApplication::exec();
}
