#pragma once

namespace platform {

// Connects to the desktop's sound server in the background, so that the first
// sound need not wait for the connection, and a hung server is known as such
// before it. Call it after QApplication is constructed; playSystemSound()
// works without it, only its first sound is then later by the time the
// connection takes. Until it is called or a sound is played, the sound
// library is not loaded.
void prepareSystemSound();

// Plays the desktop's default event sound and returns at once. It never waits
// for the sound server: a server that is slow, hung or absent costs the caller
// nothing, and when no server answers the display's bell rings instead
// (QApplication::beep()). Where the desktop's sound theme has no bell, the
// program's own chime plays. Call it from the GUI thread.
void playSystemSound();

// How the sounds asked for so far were played: handed to the desktop's sound
// server, or rung as the fallback bell. A sound still on its way counts in
// neither yet.
struct SystemSoundCounts {
    int desktop = 0;
    int fallback = 0;
};
SystemSoundCounts systemSoundCounts();

}  // namespace platform
