#pragma once

// What the link benchmark's office and rooms share: the program's own
// exam_link::Session over its own libmosquitto client, on a simulated clock;
// commands read from stdin, one a line; results written to stdout, one a line.

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "crowd_clock.h"
#include "session.h"

namespace crowd {

// The broker and the accounts, as bench/exam_broker.sh makes them.
struct Place {
    QString host;
    int port = 0;
    QString caFile;
    QString accountsDir;  // <account>.pw: the password on its first line
    QString exam;
};

// Shown every message that reaches a session, with the true time it came
// off the network (the broker client's stamp, to the ms).
using Tap = std::function<void(const QString& topic, const QByteArray& payload, double arrivedMs)>;

// A session as the program assembles one for a window (app/exam_start.cpp),
// but whose machine's clock is `clock`: the session reads it, and every
// message that arrives is stamped with it, as a real machine's broker client
// stamps its messages with that machine's clock.
std::unique_ptr<exam_link::Session> makeSession(const Place& place, exam_link::Role role,
                                                const QString& account, const SimClock& clock,
                                                Tap tap = {});

// Writes one line to stdout at once; the driver reads it as it comes.
void say(const QString& line);
QString ms(double value);  // a time or a difference in ms, to the µs

// The lines the driver writes on stdin, split in words. The end of stdin
// ends the program.
class Commands : public QObject {
    Q_OBJECT
public:
    explicit Commands(QObject* parent = nullptr);

signals:
    void command(const QStringList& words);

private:
    void readMore();
    QByteArray m_pending;
};

// The two sides of the benchmark, each the whole of its process: the
// office's session (clock 0), and the sessions of rooms `first` … `last`,
// made and connected when the driver says.
int runOffice(const Place& place, std::uint64_t seed, double epochMs);
int runRooms(const Place& place, std::uint64_t seed, double epochMs, int first, int last);

}  // namespace crowd
