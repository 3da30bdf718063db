#include "window_frame.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

// An X11 window manager decides the frame when it first maps a window, so
// before that the window's outer size is unknown. The window manager
// specification lets a client ask for it ahead: _NET_REQUEST_FRAME_EXTENTS
// makes the window manager set _NET_FRAME_EXTENTS on the unmapped window.
// Qt reads events on a thread of its own, so the answer is read by polling the
// property (a round trip each), which takes no event away from Qt.

namespace platform {

namespace {

// openbox answers in one to two milliseconds; the limit is for a manager that
// is slow to be scheduled on a loaded machine. One that claims the request
// and never answers costs this much start-up, once.
constexpr auto answerTimeout = std::chrono::milliseconds(500);
constexpr auto pollInterval = std::chrono::microseconds(500);

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> owned(T* reply)
{
    return Reply<T>(reply, &std::free);
}

struct Atoms {
    xcb_atom_t check, supported, request, extents;
};

Atoms internAtoms(xcb_connection_t* c)
{
    static constexpr std::array<const char*, 4> names{
        "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS",
        "_NET_FRAME_EXTENTS"};
    std::array<xcb_intern_atom_cookie_t, 4> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(c, 0, std::strlen(names[i]), names[i]);
    std::array<xcb_atom_t, 4> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto reply = owned(xcb_intern_atom_reply(c, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return {atoms[0], atoms[1], atoms[2], atoms[3]};
}

// The 32-bit items of a property, empty when it is not set.
std::vector<std::uint32_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                    xcb_atom_t type, std::uint32_t items)
{
    auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, name, type, 0, items), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

// A window manager runs and answers frame requests: its check window names
// itself (a property left by one that has ended names a window that is gone).
bool managerAnswersFrameRequests(xcb_connection_t* c, xcb_window_t root, const Atoms& atoms)
{
    const auto onRoot = property(c, root, atoms.check, XCB_ATOM_WINDOW, 1);
    if (onRoot.size() != 1 || property(c, onRoot[0], atoms.check, XCB_ATOM_WINDOW, 1) != onRoot)
        return false;
    const auto list = property(c, root, atoms.supported, XCB_ATOM_ATOM, 4096);
    return std::find(list.begin(), list.end(), atoms.request) != list.end();
}

}  // namespace

std::optional<QMargins> frameBeforeShowing(QWindow* window)
{
    // The offscreen platform answers for X11 too, without a connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || window == nullptr ||
        window->isVisible())
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    auto geometry = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!geometry)
        return std::nullopt;
    const xcb_window_t root = geometry->root;
    const Atoms atoms = internAtoms(c);
    if (!managerAnswersFrameRequests(c, root, atoms))
        return std::nullopt;

    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = id;
    ask.type = atoms.request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);

    const auto deadline = std::chrono::steady_clock::now() + answerTimeout;
    for (;;) {
        // left, right, top, bottom, in the screen's pixels
        const auto e = property(c, id, atoms.extents, XCB_ATOM_CARDINAL, 4);
        if (e.size() == 4) {
            const qreal ratio = window->devicePixelRatio();
            const auto scaled = [ratio](std::uint32_t v) { return qRound(v / ratio); };
            return QMargins(scaled(e[0]), scaled(e[2]), scaled(e[1]), scaled(e[3]));
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(pollInterval);
    }
}

bool windowPlacesItself()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace platform
