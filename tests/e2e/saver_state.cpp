// Watches the X screen saver as the server reports it (XScreenSaverQueryInfo),
// ten times a second:
//
//   saver_state stays-off SECONDS   succeeds if the saver never comes on
//   saver_state comes-on SECONDS    succeeds once the saver comes on
//
// Each reading goes to stdout when it differs from the last one.

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char* stateName(int state)
{
    switch (state) {
    case ScreenSaverOn: return "on";
    case ScreenSaverOff: return "off";
    case ScreenSaverDisabled: return "disabled";
    }
    return "unknown";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "stays-off") != 0 &&
                      std::strcmp(argv[1], "comes-on") != 0)) {
        std::fprintf(stderr, "usage: saver_state stays-off|comes-on SECONDS\n");
        return 2;
    }
    const bool wantOn = std::strcmp(argv[1], "comes-on") == 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[2]));

    Display* display = XOpenDisplay(nullptr);
    int event = 0;
    int error = 0;
    if (display == nullptr || !XScreenSaverQueryExtension(display, &event, &error)) {
        std::fprintf(stderr, "saver_state: no display or no screen saver extension\n");
        return 2;
    }
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    std::string last;
    int status = wantOn ? 1 : 0;
    while (std::chrono::steady_clock::now() < until) {
        XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
        const std::string reading = std::string("saver=") + stateName(info->state);
        if (reading != last) {
            std::printf("%s idle=%lums\n", reading.c_str(), info->idle);
            std::fflush(stdout);
            last = reading;
        }
        if (info->state == ScreenSaverOn) {
            status = wantOn ? 0 : 1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    XFree(info);
    XCloseDisplay(display);
    return status;
}
