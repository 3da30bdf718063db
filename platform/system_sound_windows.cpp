#include "system_sound.h"

#include <windows.h>

#include <atomic>

namespace platform {

namespace {
std::atomic<int> g_played{0};
}

// MessageBeep queues the sound with the system and returns at once.
void prepareSystemSound() {}

void playSystemSound()
{
    if (MessageBeep(MB_OK))
        ++g_played;
}

SystemSoundCounts systemSoundCounts()
{
    return {g_played.load(), 0};
}

}  // namespace platform
