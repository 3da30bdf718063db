// Plays the system sound a given number of times, prints how long each call
// kept the caller and how the sounds were played, and exits 0 once all of them
// went to the desktop's sound server.
//
//   sound_probe [count=3] [spacing-ms=200] [--no-prepare]

#include "platform/system_sound.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args.at(1).toInt() : 3;
    const int spacingMs = args.size() > 2 ? args.at(2).toInt() : 200;
    if (!args.contains(QStringLiteral("--no-prepare")))
        platform::prepareSystemSound();

    int played = 0;
    QTimer player;
    player.setInterval(spacingMs);
    QObject::connect(&player, &QTimer::timeout, [&] {
        QElapsedTimer call;
        call.start();
        platform::playSystemSound();
        std::printf("call %d: %.1f us\n", played + 1, call.nsecsElapsed() / 1000.0);
        if (++played == count)
            player.stop();
    });
    player.start();

    QElapsedTimer waited;
    waited.start();
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const platform::SystemSoundCounts counts = platform::systemSoundCounts();
        if (counts.desktop + counts.fallback < count && waited.elapsed() < 10000)
            return;
        std::printf("desktop=%d fallback=%d\n", counts.desktop, counts.fallback);
        app.exit(counts.desktop == count ? 0 : 1);
    });
    watcher.start();
    return app.exec();
}
