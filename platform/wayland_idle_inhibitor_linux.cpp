/*
 * Finds the compositor's idle-inhibit manager through a registry on a private event queue, then
 * has it make an inhibitor for the surface of a visible Qt window. create() fills Objects step by
 * step; when it gives up early, the destructor of Objects releases what was made by then. The
 * display and the surface belong to Qt and are only borrowed.
 */
#include "wayland_idle_inhibitor.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <cstring>

#include <wayland-client.h>
#include "idle-inhibit-unstable-v1-client-protocol.h"

namespace platform {

// The protocol's objects live on an event queue of their own, so that finding
// the manager never reads or dispatches the events Qt waits for on its queue.
struct WaylandIdleInhibitor::Objects {
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_display* displayOnQueue = nullptr;
    wl_registry* registry = nullptr;
    zwp_idle_inhibit_manager_v1* manager = nullptr;
    zwp_idle_inhibitor_v1* inhibitor = nullptr;

    // Also runs when create() returns early, so each member may still be null. The proxies go
    // before the queue they are attached to, and the flush sends their destroy requests without
    // waiting for Qt's next one.
    ~Objects()
    {
        if (inhibitor != nullptr)
            zwp_idle_inhibitor_v1_destroy(inhibitor);
        if (manager != nullptr)
            zwp_idle_inhibit_manager_v1_destroy(manager);
        if (registry != nullptr)
            wl_registry_destroy(registry);
        if (displayOnQueue != nullptr)
            wl_proxy_wrapper_destroy(displayOnQueue);
        if (display != nullptr)
            wl_display_flush(display);
        if (queue != nullptr)
            wl_event_queue_destroy(queue);
    }
};

namespace {

void announced(void* data, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t)
{
    // Points at Objects::manager, so the bound manager lands there; a second announcement leaves
    // the first in place.
    auto* manager = static_cast<zwp_idle_inhibit_manager_v1**>(data);
    if (*manager == nullptr && std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
        *manager = static_cast<zwp_idle_inhibit_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}

void removed(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{announced, removed};

QWindow* shownWindow()
{
    // Without a platform window, handle() is null and there is no surface to inhibit for.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->handle() != nullptr)
            return window;
    return nullptr;
}

}  // namespace

std::unique_ptr<WaylandIdleInhibitor> WaylandIdleInhibitor::create()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QWindow* window = shownWindow();
    if (native == nullptr || window == nullptr)
        return nullptr;
    auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
    auto objects = std::make_unique<Objects>();
    objects->display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    if (surface == nullptr || objects->display == nullptr)
        return nullptr;
    objects->queue = wl_display_create_queue(objects->display);
    objects->displayOnQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(objects->display));
    // Set on the wrapper, not on Qt's display: the registry inherits this queue at its creation,
    // so none of its events can reach Qt's queue.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(objects->displayOnQueue), objects->queue);
    objects->registry = wl_display_get_registry(objects->displayOnQueue);
    wl_registry_add_listener(objects->registry, &registryListener, &objects->manager);
    // The globals arrive before the roundtrip ends, so announced() has seen them all; a manager
    // still null means the protocol is not offered.
    if (wl_display_roundtrip_queue(objects->display, objects->queue) < 0 ||
        objects->manager == nullptr)
        return nullptr;
    objects->inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(objects->manager, surface);
    wl_display_flush(objects->display);
    return std::unique_ptr<WaylandIdleInhibitor>(new WaylandIdleInhibitor(std::move(objects)));
}

WaylandIdleInhibitor::WaylandIdleInhibitor(std::unique_ptr<Objects> objects)
    : m_objects(std::move(objects))
{
}

WaylandIdleInhibitor::~WaylandIdleInhibitor() = default;

}  // namespace platform
