// How long one request-and-reply with the X server takes, after the server
// has been left idle for a second (as it is between two steps of the clock)
// and right after another one. Qt waits for one such reply before it paints
// over window pixels the server may still be reading from shared memory.
//
// x_roundtrip [ROUNDS]   prints: <idle_median_ms> <busy_median_ms>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

double syncMs(Display* display)
{
    const auto start = std::chrono::steady_clock::now();
    XSync(display, False);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_roundtrip: no X display\n");
        return 2;
    }
    XSync(display, False);
    std::vector<double> idle, busy;
    for (int i = 0; i < rounds; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        idle.push_back(syncMs(display));
        busy.push_back(syncMs(display));
    }
    std::printf("%.3f %.3f\n", median(idle), median(busy));
    XCloseDisplay(display);
    return 0;
}
