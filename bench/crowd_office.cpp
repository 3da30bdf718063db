// The exam office of the link benchmark: one lead session, driven by the
// driver's commands as the office's window is by its buttons.
//
//   run MINUTES SECONDS   publish a run of MINUTES that ends SECONDS from now
//   pause / resume        publish the pause of that run, or its resumption
//   heard SINCE           how many rooms' "online" statuses the office has
//                         had since SINCE (true ms)
//
// It writes "clock office OFFSET DRIFT" first, then "link up|down T",
// "published running T ENDS_AT ENDS_AT_TRUE", "published paused T MS_LEFT"
// and "heard N"; T is true time, taken just before publishState().

#include <QCoreApplication>
#include <algorithm>
#include <map>

#include "crowd_link.h"

namespace crowd {

int runOffice(const Place& place, std::uint64_t seed, double epochMs)
{
    using exam_link::ExamPhase;
    using exam_link::ExamState;
    const SimClock clock = clockFor(seed, 0, epochMs);
    say(QStringLiteral("clock office %1 %2")
            .arg(ms(clock.offsetMs))
            .arg(clock.drift * 1e6, 0, 'f', 3));
    std::unique_ptr<exam_link::Session> session =
        makeSession(place, exam_link::Role::Lead, QStringLiteral("office"), clock);
    QObject::connect(session.get(), &exam_link::ExamLink::linkChanged, [](bool up) {
        say(QStringLiteral("link %1 %2").arg(up ? "up" : "down", ms(trueNowMs())));
    });
    std::map<QString, double> heard;  // room -> true ms of its last "online" status
    QObject::connect(session.get(), &exam_link::ExamLink::roomStatusArrived,
                     [&heard](const exam_link::RoomStatus& status) {
                         if (status.online)
                             heard[status.room] = trueNowMs();
                     });

    ExamState run;
    run.phase = ExamPhase::Set;
    Commands commands;
    QObject::connect(&commands, &Commands::command, [&](const QStringList& words) {
        const QString& what = words.first();
        if (what == QLatin1String("run") && words.size() == 3) {
            run.phase = ExamPhase::Running;
            run.minutes = words[1].toInt();
            run.endsAtMs = clock.nowMs() + words[2].toLongLong() * 1000;
        } else if (what == QLatin1String("pause") && run.phase == ExamPhase::Running) {
            run.phase = ExamPhase::Paused;
            run.msLeft = run.endsAtMs - clock.nowMs();
        } else if (what == QLatin1String("resume") && run.phase == ExamPhase::Paused) {
            run.phase = ExamPhase::Running;
            run.endsAtMs = clock.nowMs() + run.msLeft;
        } else if (what == QLatin1String("heard") && words.size() == 2) {
            const double since = words[1].toDouble();
            const auto count = std::count_if(heard.begin(), heard.end(), [since](const auto& room) {
                return room.second >= since;
            });
            say(QStringLiteral("heard %1").arg(count));
            return;
        } else {
            say(QStringLiteral("unknown %1").arg(words.join(QLatin1Char(' '))));
            return;
        }
        const double at = trueNowMs();
        session->publishState(run);
        if (run.phase == ExamPhase::Running)
            say(QStringLiteral("published running %1 %2 %3")
                    .arg(ms(at))
                    .arg(run.endsAtMs)
                    .arg(ms(clock.trueAt(static_cast<double>(run.endsAtMs)))));
        else
            say(QStringLiteral("published paused %1 %2").arg(ms(at)).arg(run.msLeft));
    });
    session->start();
    return QCoreApplication::exec();
}

}  // namespace crowd
