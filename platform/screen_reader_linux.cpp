#include "platform/screen_reader.h"

namespace platform {

// The screen readers of a Linux desktop listen on the AT-SPI bus, which Qt
// serves from the window's accessible elements: the window's announcements
// reach them there (window/accessibility.cpp), with nothing to add here.
void announceToScreenReaders(std::uintptr_t, std::u16string_view) {}

}  // namespace platform
