#include "screen_keeper.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QObject>
#include <QVariantMap>

#include <functional>

#include "console_text.h"
#include "wayland_idle_inhibitor.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace platform {

namespace {

// Shown by the desktop beside the program's name; translated where it is sent,
// once the program's translations are loaded.
const char* const kReason = QT_TRANSLATE_NOOP("platform", "A countdown is shown");

QString reason()
{
    return QCoreApplication::translate("platform", kReason);
}

// The desktop's own screen saver service (KDE, Xfce, GNOME, Cinnamon, MATE …).
const QString kSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The desktop portal, for sandboxes and desktops without the service above.
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
constexpr uint kPortalSuspend = 4;
constexpr uint kPortalIdle = 8;

// main() points the bus library at "disabled:" when the desktop gave no bus,
// so that asking for one does not fork a helper.
bool sessionBusPresent()
{
    if (qgetenv("DBUS_SESSION_BUS_ADDRESS").startsWith("disabled:"))
        return false;
    return QDBusConnection::sessionBus().isConnected();
}

// The display connection of the xcb platform, or none on other platforms.
Display* x11Display()
{
    const auto* x11 = qGuiApp == nullptr
                          ? nullptr
                          : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->display();
}

// On a Wayland session where none of the ways works the screen may blank
// mid-run: the teacher had better know before the class does.
void warnOnWayland()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        writeConsoleText(stderr,
                         QStringLiteral("talvenor-countdown: %1\n")
                             .arg(QCoreApplication::translate(
                                 "platform", "the desktop offers no way to keep the screen on (no "
                                             "screen saver service, portal or idle inhibiting): "
                                             "it may blank during the countdown")));
}

// XScreenSaverSuspend came with version 1.1 of the extension.
bool canSuspendSaver(Display* display)
{
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    return display != nullptr && XScreenSaverQueryExtension(display, &event, &error) &&
           XScreenSaverQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 1));
}

// The portal answers Inhibit with a request object at once; that its backend
// could not inhibit (GNOME's session manager missing, say) it says only later,
// with a non-zero Response signal on that request.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    std::function<void()> refused;

public slots:
    void response(uint code, const QVariantMap&)
    {
        if (code != 0 && refused)
            refused();
    }
};

}  // namespace

// Tries the ways in order and stays with the first that answers. D-Bus
// requests go out asynchronously; while one is on its way, hold() and
// release() only record what is wanted, and the reply settles it: a hold
// whose release came before its reply is given back as soon as it arrives.
struct ScreenKeeper::System {
    enum class Way { undecided, screenSaver, portal, x11, wayland, none };

    QObject context;  // ends the reply handlers with the keeper
    Way way = Way::undecided;
    bool wanted = false;
    bool asking = false;
    bool held = false;
    uint cookie = 0;           // the screen saver service's
    QString request;           // the portal's request object
    PortalResponse portalResponse;
    QString listenedRequest;   // where its Response is listened for
    int portalTokens = 0;
    bool portalRefused = false;
    Display* display = nullptr;
    std::unique_ptr<WaylandIdleInhibitor> inhibitor;

    void settle()
    {
        if (asking)
            return;
        if (wanted && !held)
            ask();
        else if (!wanted && held)
            giveBack();
    }

    void ask()
    {
        if (way == Way::undecided)
            way = sessionBusPresent() ? Way::screenSaver : Way::x11;
        switch (way) {
        case Way::screenSaver: {
            QDBusMessage call = QDBusMessage::createMethodCall(kSaverService, kSaverPath,
                                                               kSaverService,
                                                               QStringLiteral("Inhibit"));
            call << QCoreApplication::applicationName() << reason();
            await(call, [this](const QDBusMessage& reply) {
                cookie = reply.arguments().value(0).toUInt();
                return true;
            });
            break;
        }
        case Way::portal: {
            // The request's path follows from the token and this connection's
            // name, so its Response is listened for before it can come.
            const QString token = QStringLiteral("talvenor%1").arg(++portalTokens);
            const QString sender =
                QDBusConnection::sessionBus().baseService().mid(1).replace(QLatin1Char('.'),
                                                                           QLatin1Char('_'));
            listenToRequest(
                QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));
            portalRefused = false;
            QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                               kPortalInhibit,
                                                               QStringLiteral("Inhibit"));
            call << QString() << (kPortalIdle | kPortalSuspend)
                 << QVariantMap{{QStringLiteral("reason"), reason()},
                                {QStringLiteral("handle_token"), token}};
            await(call, [this](const QDBusMessage& reply) {
                request = reply.arguments().value(0).value<QDBusObjectPath>().path();
                // A portal older than handle_token names a path of its own.
                listenToRequest(request);
                return !portalRefused;
            });
            break;
        }
        case Way::x11:
            display = x11Display();
            if (!canSuspendSaver(display)) {
                way = Way::wayland;
                ask();
                break;
            }
            // Suspends the screen saver and display power management alike, for
            // as long as this client's connection stays open at the most.
            XScreenSaverSuspend(display, True);
            XFlush(display);
            held = true;
            break;
        case Way::wayland:
            inhibitor = WaylandIdleInhibitor::create();
            held = inhibitor != nullptr;
            if (!held) {
                way = Way::none;
                warnOnWayland();
            }
            break;
        case Way::undecided:
        case Way::none:
            break;
        }
    }

    template <typename Keep>
    void await(const QDBusMessage& call, Keep keep)
    {
        asking = true;
        auto* watcher = new QDBusPendingCallWatcher(
            QDBusConnection::sessionBus().asyncCall(call), &context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context,
                         [this, keep](QDBusPendingCallWatcher* finished) {
                             finished->deleteLater();
                             asking = false;
                             const QDBusMessage reply = finished->reply();
                             if (reply.type() == QDBusMessage::ReplyMessage && keep(reply)) {
                                 held = true;
                             } else {
                                 // Not there or not answering: the next way.
                                 way = way == Way::screenSaver ? Way::portal : Way::x11;
                             }
                             settle();
                         });
    }

    void listenToRequest(const QString& path)
    {
        if (path.isEmpty() || path == listenedRequest)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString signal = QStringLiteral("Response");
        if (!listenedRequest.isEmpty())
            bus.disconnect(kPortalService, listenedRequest, kPortalRequest, signal,
                           &portalResponse, SLOT(response(uint, QVariantMap)));
        listenedRequest = path;
        bus.connect(kPortalService, path, kPortalRequest, signal, &portalResponse,
                    SLOT(response(uint, QVariantMap)));
    }

    // The portal's backend could not inhibit: on to the next way.
    void portalRefusedInhibiting()
    {
        if (way != Way::portal)
            return;
        if (asking) {
            portalRefused = true;  // the reply to Inhibit is still on its way
            return;
        }
        if (!held)
            return;
        held = false;
        request.clear();
        way = Way::x11;
        settle();
    }

    void giveBack()
    {
        held = false;
        switch (way) {
        case Way::screenSaver: {
            QDBusMessage call = QDBusMessage::createMethodCall(kSaverService, kSaverPath,
                                                               kSaverService,
                                                               QStringLiteral("UnInhibit"));
            call << cookie;
            QDBusConnection::sessionBus().send(call);
            break;
        }
        case Way::portal:
            QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
                kPortalService, request, kPortalRequest,
                QStringLiteral("Close")));
            break;
        case Way::x11:
            XScreenSaverSuspend(display, False);
            XFlush(display);
            break;
        case Way::wayland:
            inhibitor.reset();
            break;
        case Way::undecided:
        case Way::none:
            break;
        }
    }
};

ScreenKeeper::ScreenKeeper() : m_system(std::make_unique<System>())
{
    m_system->portalResponse.refused = [system = m_system.get()] {
        system->portalRefusedInhibiting();
    };
}

ScreenKeeper::~ScreenKeeper()
{
    release();
}

void ScreenKeeper::hold()
{
    m_system->wanted = true;
    m_system->settle();
}

void ScreenKeeper::release()
{
    m_system->wanted = false;
    m_system->settle();
}

}  // namespace platform

#include "screen_keeper_linux.moc"
