// The rooms of the link benchmark: rooms FIRST … LAST as follower sessions
// in one process, each on its own simulated clock, driven by the driver's
// commands. The driver runs the rooms in several such processes: libmosquitto
// waits on its sockets with select(), which takes no descriptor above 1023,
// and each room holds three (its connection and a pair to wake its thread).
//
//   connect FROM TO STAGGER   make this process's rooms among FROM … TO and
//                             connect them one every STAGGER ms
//   sample LABEL              each room's figures now, one line a room
//   watch LIMIT               from now, tell once of each room that has lost
//                             the broker and is right again: link up, offset
//                             measured, a run held, and its end within
//                             LIMIT ms of the office's had it come now
//
// It writes, T being true time:
//   clock ROOM OFFSET DRIFT_PPM           when the room is made
//   link ROOM up|down T
//   offset ROOM T NOW_ERROR               a new clock offset
//   state ROOM PHASE T SEQUENCE END_ERROR NOW_ERROR    stateArrived
//   sample LABEL ROOM UP PHASE NOW_ERROR END_ERROR, then sampled LABEL T
//   right ROOM T
//   probe ROOM T REQUEST REPLY             an answer to one of its probes:
//                                          the way there and back, true ms
// where END_ERROR is the room's end of the run it holds, on its clock
// endsAt − offset, put into true time, minus the office's end in true time;
// NOW_ERROR is the same for a run that would end right now (what the
// room's offset is off by, in true ms); "-" where there is no such figure.

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "crowd_link.h"

namespace crowd {

namespace {

struct Room {
    QString name;
    SimClock clock;
    std::unique_ptr<exam_link::Session> session;
    bool up = false;
    bool hasOffset = false;
    std::optional<exam_link::ExamState> state;
    bool watched = false;  // waiting to be right again after losing the broker
    bool wentDown = false;
};

class Crowd {
public:
    Crowd(Place place, std::uint64_t seed, double epochMs, int first, int last)
        : m_place(std::move(place)),
          m_seed(seed),
          m_epochMs(epochMs),
          m_office(clockFor(seed, 0, epochMs)),
          m_first(first),
          m_rooms(static_cast<std::size_t>(std::max(0, last - first + 1)))
    {
        m_starting.callOnTimeout([this] { startNext(); });
        m_watching.setInterval(100);  // drift alone moves a room across the limit, slowly
        m_watching.callOnTimeout([this] {
            for (Room& room : m_rooms) checkRight(room);
        });
    }

    void command(const QStringList& words)
    {
        const QString& what = words.first();
        if (what == QLatin1String("connect") && words.size() == 4)
            connectRooms(words[1].toInt(), words[2].toInt(), words[3].toInt());
        else if (what == QLatin1String("sample") && words.size() == 2)
            sample(words[1]);
        else if (what == QLatin1String("watch") && words.size() == 2)
            watch(words[1].toDouble());
        else
            say(QStringLiteral("unknown %1").arg(words.join(QLatin1Char(' '))));
    }

private:
    // Where the room puts the office's time `officeMs`, in true time, minus
    // where the office's clock reads it.
    double placementError(const Room& room, double officeMs) const
    {
        return room.clock.trueAt(officeMs - room.session->offsetMs()) - m_office.trueAt(officeMs);
    }
    QString nowError(const Room& room) const
    {
        return room.hasOffset ? ms(placementError(room, m_office.at(trueNowMs())))
                              : QStringLiteral("-");
    }
    QString endError(const Room& room) const
    {
        if (!room.hasOffset || !room.state || room.state->phase != exam_link::ExamPhase::Running)
            return QStringLiteral("-");
        return ms(placementError(room, static_cast<double>(room.state->endsAtMs)));
    }
    static QString phase(const Room& room)
    {
        return room.state ? exam_link::phaseName(room.state->phase) : QStringLiteral("none");
    }

    void connectRooms(int from, int to, int staggerMs)
    {
        const int last = m_first + static_cast<int>(m_rooms.size()) - 1;
        for (int number = std::max(from, m_first); number <= std::min(to, last); ++number) {
            Room& room = m_rooms[static_cast<std::size_t>(number - m_first)];
            if (room.session)
                continue;
            makeRoom(room, number);
            m_queue.push_back(&room);
        }
        m_starting.setInterval(staggerMs);
        startNext();
        if (!m_queue.empty())
            m_starting.start();
    }

    void startNext()
    {
        if (m_queue.empty()) {
            m_starting.stop();
            return;
        }
        Room* room = m_queue.front();
        m_queue.erase(m_queue.begin());
        room->session->start();
    }

    void makeRoom(Room& room, int number)
    {
        // The accounts broker.sh makes: bench01 … bench99, bench100 …
        room.name = QStringLiteral("bench%1").arg(number, 2, 10, QLatin1Char('0'));
        room.clock = clockFor(m_seed, number, m_epochMs);
        say(QStringLiteral("clock %1 %2 %3")
                .arg(room.name, ms(room.clock.offsetMs))
                .arg(room.clock.drift * 1e6, 0, 'f', 3));
        room.session = makeSession(
            m_place, exam_link::Role::Follow, room.name, room.clock,
            [this, &room](const QString& topic, const QByteArray& payload, double arrivedMs) {
                tellProbe(room, topic, payload, arrivedMs);
            });
        exam_link::Session* session = room.session.get();
        QObject::connect(session, &exam_link::ExamLink::linkChanged, session,
                         [this, &room](bool up) {
                             if (room.up && !up)
                                 room.wentDown = true;
                             room.up = up;
                             say(QStringLiteral("link %1 %2 %3")
                                     .arg(room.name, up ? "up" : "down", ms(trueNowMs())));
                             checkRight(room);
                         });
        QObject::connect(session, &exam_link::ExamLink::offsetChanged, session, [this, &room] {
            room.hasOffset = true;
            say(QStringLiteral("offset %1 %2 %3").arg(room.name, ms(trueNowMs()), nowError(room)));
            checkRight(room);
        });
        QObject::connect(session, &exam_link::ExamLink::stateArrived, session,
                         [this, &room](const exam_link::ExamState& state) {
                             const double at = trueNowMs();
                             room.state = state;
                             say(QStringLiteral("state %1 %2 %3 %4 %5 %6")
                                     .arg(room.name, phase(room), ms(at))
                                     .arg(state.sequence)
                                     .arg(endError(room), nowError(room)));
                             checkRight(room);
                         });
    }

    // Each probe's way to the office and back, each clock reading put into
    // true time: the offset's error is half of their difference.
    void tellProbe(const Room& room, const QString& topic, const QByteArray& payload,
                   double arrivedMs) const
    {
        if (!topic.endsWith(QLatin1String("/pong")))
            return;
        const exam_link::Decoded<exam_link::ClockProbe> answer =
            exam_link::decodeProbe(payload, true);
        if (!answer.value)
            return;
        const double sent = room.clock.trueAt(static_cast<double>(answer.value->requestMs) + 0.5);
        const double received =
            m_office.trueAt(static_cast<double>(answer.value->receivedMs) + 0.5);
        const double replied = m_office.trueAt(static_cast<double>(answer.value->repliedMs) + 0.5);
        say(QStringLiteral("probe %1 %2 %3 %4")
                .arg(room.name, ms(arrivedMs), ms(received - sent), ms(arrivedMs - replied)));
    }

    void sample(const QString& label)
    {
        QString lines;
        for (const Room& room : m_rooms) {
            if (!room.session)
                continue;
            lines += QStringLiteral("sample %1 %2 %3 %4 %5 %6\n")
                         .arg(label, room.name, room.up ? "1" : "0", phase(room), nowError(room),
                              endError(room));
        }
        lines += QStringLiteral("sampled %1 %2").arg(label, ms(trueNowMs()));
        say(lines);
    }

    void watch(double limitMs)
    {
        m_rightLimitMs = limitMs;
        for (Room& room : m_rooms) {
            room.watched = room.session != nullptr;
            room.wentDown = false;
        }
        m_watching.start();
    }

    void checkRight(Room& room)
    {
        if (!room.watched || !room.wentDown || !room.up || !room.hasOffset || !room.state ||
            room.state->phase != exam_link::ExamPhase::Running)
            return;
        const double error = placementError(room, m_office.at(trueNowMs()));
        if (std::abs(error) > m_rightLimitMs)
            return;
        room.watched = false;
        say(QStringLiteral("right %1 %2").arg(room.name, ms(trueNowMs())));
        if (std::none_of(m_rooms.begin(), m_rooms.end(), [](const Room& r) { return r.watched; }))
            m_watching.stop();
    }

    Place m_place;
    std::uint64_t m_seed;
    double m_epochMs;
    SimClock m_office;
    int m_first;                // the number of m_rooms[0]
    std::vector<Room> m_rooms;  // never resized: the sessions' handlers hold references
    std::vector<Room*> m_queue;
    QTimer m_starting;
    QTimer m_watching;
    double m_rightLimitMs = 5;
};

}  // namespace

int runRooms(const Place& place, std::uint64_t seed, double epochMs, int first, int last)
{
    Crowd crowd(place, seed, epochMs, first, last);
    Commands commands;
    QObject::connect(&commands, &Commands::command,
                     [&crowd](const QStringList& words) { crowd.command(words); });
    return QCoreApplication::exec();
}

}  // namespace crowd
