#include "platform/screen_reader.h"

#include <QDBusConnection>
#include <future>

namespace platform {

// The screen readers of a Linux desktop listen on the AT-SPI bus, which Qt
// serves from the window's accessible elements: the window's announcements
// reach them there (window/accessibility.cpp), with nothing to add here.
void announceToScreenReaders(std::uintptr_t, std::u16string_view) {}

// The connection is Qt's shared one, made once per process on Qt's bus
// thread; this thread only asks for it and waits, while the main thread
// builds the window. Its end waits for that, a few ms at most.
std::future<void> connectForScreenReadersAhead()
{
    return std::async(std::launch::async, [] { QDBusConnection::sessionBus(); });
}

}  // namespace platform
