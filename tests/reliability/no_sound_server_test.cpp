// The real window with the real system sound on a desktop whose sound server
// is missing (CTest points PULSE_SERVER at a socket nobody listens on): every
// sound falls back to the bell, no sound holds up the poll, and nothing is
// shown for the missing server.

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "platform/system_sound.h"
#include "tform9.h"

class NoSoundServerTest : public QObject {
    Q_OBJECT

private slots:
    void soundsFallBackWithoutHoldingUpThePoll();
};

void NoSoundServerTest::soundsFallBackWithoutHoldingUpThePoll()
{
    QVERIFY2(qEnvironmentVariable("PULSE_SERVER").contains(QLatin1String("nonexistent")),
             "run through CTest, which points PULSE_SERVER at no server");
    platform::prepareSystemSound();

    // Real time for the timers; the wall clock can be moved ahead, so that the
    // run reaches its sounds without waiting 16 minutes.
    QElapsedTimer real;
    real.start();
    double shift = 1.8e9;
    std::vector<qint64> pollsNs;          // when each poll read the clock
    std::vector<qint64> soundCallsNs;     // how long each sound kept its caller
    std::vector<std::size_t> soundPolls;  // the poll during which each sound was asked for
    WindowServices services{[&] {
                                pollsNs.push_back(real.nsecsElapsed());
                                return shift + real.nsecsElapsed() / 1e9;
                            },
                            [&] {
                                soundPolls.push_back(pollsNs.size() - 1);
                                QElapsedTimer call;
                                call.start();
                                platform::playSystemSound();
                                soundCallsNs.push_back(call.nsecsElapsed());
                            },
                            [](QWidget*, const QUrl&) {}};
    TForm9 form(services);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto counter = [&] { return form.engine().state().Counter; };
    QTRY_COMPARE(counter(), 1800);

    form.findChild<QScrollBar*>(QStringLiteral("sbSetClock"))->setValue(6);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnStart")), Qt::LeftButton);
    // A 6-minute run: one sound at 5 minutes left and five at the end. The
    // clock is set on past each: the poll catches up through it.
    for (const int target : {290, 0}) {
        shift += counter() - target;
        QTRY_VERIFY_WITH_TIMEOUT(counter() <= target, 15000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(form.engine().runState(), countdown::RunState::Ended, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(int(soundCallsNs.size()), 6, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(platform::systemSoundCounts().fallback, 6, 5000);
    QCOMPARE(platform::systemSoundCounts().desktop, 0);

    // A sound costs its poll less than one poll interval...
    const qint64 intervalNs = countdown::Countdown::pollIntervalMs * 1'000'000LL;
    const qint64 longestCall = *std::max_element(soundCallsNs.begin(), soundCallsNs.end());
    qInfo("longest sound call %.3f ms", longestCall / 1e6);
    QVERIFY2(longestCall < intervalNs, "a sound held up the poll");
    // ...so the poll after it comes as soon as after any other poll, give or
    // take one interval. (The end signal's sounds come from their own timer.)
    std::vector<qint64> gaps;
    for (std::size_t i = 1; i < pollsNs.size(); ++i) gaps.push_back(pollsNs[i] - pollsNs[i - 1]);
    std::vector<qint64> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const qint64 usual = sorted[sorted.size() * 99 / 100];
    qInfo("polls: %zu, median gap %.3f ms", gaps.size(), sorted[sorted.size() / 2] / 1e6);
    for (std::size_t i = 0; i < soundPolls.size() && soundPolls[i] + 1 < pollsNs.size(); ++i) {
        const std::size_t poll = soundPolls[i];
        const qint64 gap = gaps[poll];
        qInfo("poll after sound %zu: %.3f ms (99%% of polls within %.3f ms)", i + 1, gap / 1e6,
              usual / 1e6);
        QVERIFY2(gap <= usual + intervalNs, "the poll after a sound came late");
    }

    // Nothing of the missing server reaches the screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(w == &form || !w->isVisible(), qPrintable(w->metaObject()->className()));
}

QTEST_MAIN(NoSoundServerTest)
#include "no_sound_server_test.moc"
