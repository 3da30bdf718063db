/*
 * Resolves a host name and tries its addresses one after another with non-blocking connects,
 * sleeping in short polls so that the deadline and the caller's stop request are both noticed. One
 * deadline covers all the attempts, and the outcome of the last one tried is what the caller gets.
 * A handle leaves here open only with Connected; a failed attempt's handle is closed before the
 * next starts.
 */
#include "tcp_socket.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace exam_link::tcp {

namespace {

Connection failure(int error)
{
    switch (error) {
    case ECONNREFUSED:
        return {Connection::Refused, noHandle, QString()};
    case ETIMEDOUT:
        return {Connection::NoAnswer, noHandle, QString()};
    default:
        return {Connection::Unreachable, noHandle, qt_error_string(error)};
    }
}

}  // namespace

Wait waitFor(Handle handle, bool writing, Deadline deadline, const Stopping& stopping)
{
    for (;;) {
        if (stopping())
            return Wait::Stopped;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Whole milliseconds, so under 1 ms left counts as over; this also keeps a negative
        // timeout, which poll takes as wait for ever, from reaching it.
        if (left.count() <= 0)
            return Wait::TimedOut;
        pollfd entry{int(handle), short(writing ? POLLOUT : POLLIN), 0};
        const int ready = ::poll(&entry, 1, int(std::min(left, waitSlice).count()));
        if (ready > 0)
            return Wait::Ready;
        // A signal (EINTR) only goes round again, with the time left worked out afresh.
        if (ready < 0 && errno != EINTR)
            return Wait::Ready;  // the call that follows reports the fault
    }
}

Connection connect(const QByteArray& host, int port, Deadline deadline, const Stopping& stopping)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (const int rc = ::getaddrinfo(host.constData(), service.constData(), &hints, &addresses); rc != 0)
        return {Connection::NameUnknown, noHandle,
                rc == EAI_SYSTEM ? qt_error_string(errno) : QString::fromLocal8Bit(::gai_strerror(rc))};
    Connection result = failure(ECONNREFUSED);
    for (const addrinfo* address = addresses; address; address = address->ai_next) {
        const int handle = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (handle < 0) {
            result = failure(errno);
            continue;
        }
        ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) | O_NONBLOCK);
        int error = ::connect(handle, address->ai_addr, address->ai_addrlen) == 0 ? 0 : errno;
        if (error == EINPROGRESS) {
            // Writable means the attempt is over, not that it succeeded; SO_ERROR tells which,
            // with 0 for connected.
            const Wait waited = waitFor(handle, true, deadline, stopping);
            socklen_t size = sizeof error;
            if (waited == Wait::Ready)
                ::getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size);
            else
                error = waited == Wait::Stopped ? ECANCELED : ETIMEDOUT;
        }
        if (error == 0) {
            result = {Connection::Connected, handle, QString()};
            break;
        }
        ::close(handle);
        // ECANCELED is the mark for a stop set above; failure() would turn it into Unreachable.
        result = error == ECANCELED ? Connection{Connection::Stopped, noHandle, QString()} : failure(error);
        // A refused or unreachable address gives way to the next; after a timeout or a stop the
        // rest are not tried.
        if (error == ECANCELED || error == ETIMEDOUT)
            break;
    }
    ::freeaddrinfo(addresses);
    return result;
}

void close(Handle handle)
{
    if (handle != noHandle)
        ::close(int(handle));
}

}  // namespace exam_link::tcp
