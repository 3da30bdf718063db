// Start-up as seen from outside: starts a program and watches the screen
// until the program's window is mapped and its first frame is on it.
//
// startup_probe X Y WIDTH MIN_BLUE MIN_WHITE -- PROGRAM [ARGS...]
// Prints two figures in milliseconds from just before exec: "MAP FRAME".
// MAP: the X server's MapNotify for a child of the root window (a program's
// top-level window without a window manager), as any X client watching the
// root sees it. FRAME: the first time the row of WIDTH pixels at (X, Y)
// holds at least MIN_BLUE pure blue and MIN_WHITE pure white pixels. Then it
// ends the program. The screen must start out otherwise (Xvfb -br: black).
// Before the map it only waits for the server's events, so that watching
// takes nothing from the program or the server while the program starts.
// Exit status 1 if no frame came within 10 s.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char* argv[])
{
    int dashes = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0) {
            dashes = i;
            break;
        }
    if (dashes != 6 || dashes + 1 >= argc) {
        std::fprintf(stderr, "usage: %s X Y WIDTH MIN_BLUE MIN_WHITE -- PROGRAM [ARGS...]\n",
                     argv[0]);
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const unsigned width = unsigned(std::atoi(argv[3]));
    const int minBlue = std::atoi(argv[4]), minWhite = std::atoi(argv[5]);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_probe: no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    // Watched before the program starts, so no map can come first.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[dashes + 1], argv + dashes + 1);
        _exit(127);
    }

    const auto since = [started](Clock::time_point at) {
        return std::chrono::duration<double, std::milli>(at - started).count();
    };
    // Until the window is mapped nothing of it can be on the screen: wait for
    // the map without asking the server for anything, so the probe takes no
    // time from the X server or the program while the program starts.
    double mappedMs = -1;
    const int connection = ConnectionNumber(display);
    while (mappedMs < 0 && Clock::now() - started < std::chrono::seconds(10)) {
        if (XPending(display) == 0) {
            pollfd readable{connection, POLLIN, 0};
            poll(&readable, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify)
            mappedMs = since(Clock::now());
    }
    bool seen = false;
    double ms = 0;
    while (mappedMs >= 0 && !seen && Clock::now() - started < std::chrono::seconds(10)) {
        XImage* row = XGetImage(display, root, x, y, width, 1, AllPlanes, ZPixmap);
        const auto at = Clock::now();
        if (row != nullptr) {
            int blue = 0, white = 0;
            for (unsigned i = 0; i < width; ++i) {
                const unsigned long p = XGetPixel(row, int(i), 0) & 0xffffff;
                blue += p == 0x0000ff;
                white += p == 0xffffff;
            }
            XDestroyImage(row);
            if (blue >= minBlue && white >= minWhite) {
                seen = true;
                ms = since(at);
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (!seen) {
        std::printf("timeout\n");
        return 1;
    }
    std::printf("%.1f %.1f\n", mappedMs, ms);
    return 0;
}
