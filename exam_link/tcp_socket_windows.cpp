/*
 * Does the connecting and waiting through Winsock: an address gets a non-blocking connect,
 * select() sleeps in slices between looks at the stop request and the deadline, and SO_ERROR then
 * tells how the attempt ended. Handles travel as integers and are cast back to SOCKET for the
 * system calls. Winsock must be running before connect is called, and whoever receives a Connected
 * handle owns it.
 */
#include "tcp_socket.h"

#include <QtGlobal>

#include <algorithm>
#include <winsock2.h>
#include <ws2tcpip.h>

// Winsock is started by libmosquitto's mosquitto_lib_init, which the link
// calls before any broker check.

namespace exam_link::tcp {

namespace {

Connection failure(int error)
{
    switch (error) {
    case WSAECONNREFUSED:
        return {Connection::Refused, noHandle, QString()};
    case WSAETIMEDOUT:
        return {Connection::NoAnswer, noHandle, QString()};
    default:
        return {Connection::Unreachable, noHandle, qt_error_string(error)};
    }
}

// select(), not WSAPoll: WSAPoll missed failed connections before Windows 10 2004.
int selectOne(SOCKET socket, bool writing, std::chrono::milliseconds wait)
{
    // Winsock reports a failed connect in the third set and not as writable, so without `failed` a
    // refused connection would look like silence until the deadline.
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(socket, &ready);
    FD_SET(socket, &failed);
    // Seconds and microseconds: 200 ms becomes 0 and 200000.
    timeval limit{long(wait.count() / 1000), long(wait.count() % 1000 * 1000)};
    return ::select(0, writing ? nullptr : &ready, writing ? &ready : nullptr, &failed, &limit);
}

}  // namespace

Wait waitFor(Handle handle, bool writing, Deadline deadline, const Stopping& stopping)
{
    for (;;) {
        if (stopping())
            return Wait::Stopped;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Wait::TimedOut;
        // 0 is a slice that ran out, so the loop asks again; SOCKET_ERROR is -1 and so ends the
        // wait too.
        if (selectOne(SOCKET(handle), writing, std::min(left, waitSlice)) != 0)
            return Wait::Ready;  // or an error, which the call that follows reports
    }
}

Connection connect(const QByteArray& host, int port, Deadline deadline, const Stopping& stopping)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const QByteArray service = QByteArray::number(port);
    // Winsock's getaddrinfo returns a system error code, so its text comes from qt_error_string.
    if (const int rc = ::getaddrinfo(host.constData(), service.constData(), &hints, &addresses); rc != 0)
        return {Connection::NameUnknown, noHandle, qt_error_string(rc)};
    Connection result = failure(WSAECONNREFUSED);
    for (const addrinfo* address = addresses; address; address = address->ai_next) {
        const SOCKET socket = ::socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (socket == INVALID_SOCKET) {
            result = failure(::WSAGetLastError());
            continue;
        }
        u_long nonBlocking = 1;
        ::ioctlsocket(socket, FIONBIO, &nonBlocking);
        int error = ::connect(socket, address->ai_addr, int(address->ai_addrlen)) == 0 ? 0 : ::WSAGetLastError();
        bool stopped = false;
        if (error == WSAEWOULDBLOCK) {
            const Wait waited = waitFor(Handle(socket), true, deadline, stopping);
            int size = sizeof error;
            // Clears WSAEWOULDBLOCK, which is no result. A stop leaves 0 here too, which is why
            // `stopped` is tested beside it before the socket counts as connected.
            error = 0;
            if (waited == Wait::Ready)
                ::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
            else if (waited == Wait::TimedOut)
                error = WSAETIMEDOUT;
            else
                stopped = true;
        }
        if (error == 0 && !stopped) {
            result = {Connection::Connected, Handle(socket), QString()};
            break;
        }
        ::closesocket(socket);
        result = stopped ? Connection{Connection::Stopped, noHandle, QString()} : failure(error);
        // After a refusal the next address gets its turn with what is left of the same deadline.
        if (stopped || error == WSAETIMEDOUT)
            break;
    }
    ::freeaddrinfo(addresses);
    return result;
}

void close(Handle handle)
{
    if (handle != noHandle)
        ::closesocket(SOCKET(handle));
}

}  // namespace exam_link::tcp
