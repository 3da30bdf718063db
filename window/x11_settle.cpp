#include "x11_settle.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

// On X11, Qt hands the window's pixels to the X server through shared memory
// and, before painting over pixels it has handed over since the server last
// answered, waits for an answer from the server. After a second of idleness
// the server takes about a millisecond to wake and answer, and the first
// repaint of every step would wait for it. So once labels have painted, two
// one-pixel repaints in the window's corner, away from the labels, get that
// answer between the steps instead: the first waits for it, the second leaves
// only its own pixel handed over, which no label's repaint touches.
bool g_settlePosted = false;
bool g_settling = false;

}  // namespace

void settleWindowSoon(QWidget* window)
{
    static const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!x11 || g_settlePosted || g_settling)
        return;
    g_settlePosted = true;
    QMetaObject::invokeMethod(
        window,
        [window] {
            g_settlePosted = false;
            g_settling = true;
            // The widget that shows there: Qt leaves out of a repaint
            // whatever opaque children cover.
            QWidget* corner = window->childAt(0, 0);
            if (corner == nullptr)
                corner = window;
            const QRect pixel(corner->mapFrom(window, QPoint(0, 0)), QSize(1, 1));
            corner->repaint(pixel);
            corner->repaint(pixel);
            g_settling = false;
        },
        Qt::QueuedConnection);
}
