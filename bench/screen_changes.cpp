// When two parts of the screen change, read from the X server as a camera
// would: each rectangle is read over and over (every ~2 ms), and each time
// its pixels differ from the last reading a line is printed.
//
// screen_changes SECONDS X1 Y1 W1 H1 X2 Y2 W2 H2
// Prints "<n> <ms>" per change, n the rectangle (1 or 2), ms since
// CLOCK_REALTIME's epoch (the clock a browser's Date reads), for SECONDS.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct Rectangle {
    int x, y;
    unsigned width, height;
    std::string last;
};

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 10) {
        std::fprintf(stderr, "usage: %s SECONDS X1 Y1 W1 H1 X2 Y2 W2 H2\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    Rectangle parts[2];
    for (int i = 0; i < 2; ++i)
        parts[i] = {std::atoi(argv[2 + 4 * i]), std::atoi(argv[3 + 4 * i]),
                    unsigned(std::atoi(argv[4 + 4 * i])), unsigned(std::atoi(argv[5 + 4 * i])), {}};
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_changes: no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const double end = nowMs() + seconds * 1000;
    while (nowMs() < end) {
        for (int i = 0; i < 2; ++i) {
            Rectangle& part = parts[i];
            XImage* image = XGetImage(display, root, part.x, part.y, part.width, part.height, AllPlanes, ZPixmap);
            const double at = nowMs();
            if (image == nullptr)
                continue;
            std::string pixels(image->data, std::size_t(image->bytes_per_line) * part.height);
            XDestroyImage(image);
            if (!part.last.empty() && pixels != part.last)
                std::printf("%d %.1f\n", i + 1, at);
            part.last = std::move(pixels);
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XCloseDisplay(display);
    return 0;
}
