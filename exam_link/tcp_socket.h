#pragma once

// The few socket calls the broker check makes, with a time limit on each:
// a connection to a host that drops packets must give up in seconds, where a
// blocking connect() waits minutes. One source file per system.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

namespace exam_link::tcp {

using Deadline = std::chrono::steady_clock::time_point;
// Asked between short waits: true ends the wait at once.
using Stopping = std::function<bool()>;

using Handle = std::intptr_t;  // a file descriptor, or a Windows SOCKET
inline constexpr Handle noHandle = -1;

struct Connection {
    enum Outcome { Connected, NameUnknown, Refused, Unreachable, NoAnswer, Stopped };
    Outcome outcome = NoAnswer;
    Handle handle = noHandle;  // non-blocking, when Connected; the caller closes it
    QString why;               // the system's words, for NameUnknown and Unreachable
};

// Connects to each of the host's addresses in turn until one answers.
Connection connect(const QByteArray& host, int port, Deadline deadline, const Stopping& stopping);

enum class Wait { Ready, TimedOut, Stopped };
Wait waitFor(Handle handle, bool writing, Deadline deadline, const Stopping& stopping);

void close(Handle handle);

// How long each wait lasts at most before it asks `stopping` again.
inline constexpr std::chrono::milliseconds waitSlice{200};

}  // namespace exam_link::tcp
