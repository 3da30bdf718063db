#include "system_sound.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <canberra.h>
#include <dlfcn.h>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// A sound server call that has not come back in this time is taken as hung:
// sounds asked for meanwhile ring the bell instead of queueing behind it.
constexpr auto kStallLimit = std::chrono::seconds(1);

std::atomic<int> g_desktop{0};
std::atomic<int> g_fallback{0};

void ringBell()
{
    QApplication::beep();
    ++g_fallback;
}

// The worker thread may hand a bell to the GUI thread only while the
// application object lives; the post routine runs at the start of its
// destructor, under the same lock.
std::mutex g_appMutex;
bool g_appWatched = false;
bool g_appAlive = false;

void markAppGone()
{
    std::lock_guard lock(g_appMutex);
    g_appAlive = false;
}

void watchApp()
{
    std::lock_guard lock(g_appMutex);
    if (g_appWatched || QCoreApplication::instance() == nullptr)
        return;
    g_appWatched = true;
    g_appAlive = true;
    qAddPostRoutine(markAppGone);
}

void ringBellOnGuiThread()
{
    std::lock_guard lock(g_appMutex);
    if (g_appAlive)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { ringBell(); }, Qt::QueuedConnection);
}

// The program's own chime, for desktops whose sound theme has no bell. It is
// installed in the program's data folder, and the build tree lays the folder
// out the same way beside the built program.
std::string findChime()
{
    const QFileInfo chime(QCoreApplication::applicationDirPath() +
                          QStringLiteral("/" TALVENOR_DATA_FROM_BIN "/chime.wav"));
    return chime.exists() ? QFile::encodeName(chime.canonicalFilePath()).toStdString()
                          : std::string();
}

// libcanberra and the libraries it brings (its codecs, its sound cache) are
// loaded when the first connection is made, not at start-up: the first sound
// is due at 15 minutes left at the earliest, and a program that is never run
// to a signal never needs them.
struct Canberra {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_open) open = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;

    // Null when the library or one of its functions is missing: then every
    // sound rings the bell.
    static const Canberra* load()
    {
        static const Canberra api = [] {
            Canberra found;
            if (void* library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL)) {
                lookUp(library, "ca_context_create", found.create);
                lookUp(library, "ca_context_change_props", found.changeProps);
                lookUp(library, "ca_context_open", found.open);
                lookUp(library, "ca_context_play", found.play);
                lookUp(library, "ca_context_destroy", found.destroy);
            }
            return found;
        }();
        const bool complete = api.create && api.changeProps && api.open && api.play && api.destroy;
        return complete ? &api : nullptr;
    }

private:
    template <typename Function>
    static void lookUp(void* library, const char* name, Function& function)
    {
        function = reinterpret_cast<Function>(dlsym(library, name));
    }
};

// libcanberra talks to the sound server synchronously: opening the context
// waits for the server's handshake, which never comes from a hung server, and
// every play waits for its stream to be set up. All of it runs here, on a
// thread of its own, so the countdown's 10 ms poll never waits for it.
class SoundWorker {
public:
    SoundWorker() : m_chime(findChime())
    {
        std::thread([this] { run(); }).detach();
    }

    void requestOpen()
    {
        {
            std::lock_guard lock(m_mutex);
            m_openWanted = true;
        }
        m_wake.notify_one();
    }

    // Returns how many bells the caller must ring instead: none while the
    // worker is responsive. When it is stuck, this sound, the one stuck in the
    // server call and those queued behind it, which would else be lost.
    int requestPlay()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_busySince && Clock::now() - *m_busySince > kStallLimit) {
                const int bells = m_pending + (m_playing ? 1 : 0) + 1;
                m_pending = 0;
                m_playing = false;  // the bell stands in for it now
                return bells;
            }
            ++m_pending;
        }
        // Woken outside the lock, the worker does not wake only to wait for it.
        m_wake.notify_one();
        return 0;
    }

private:
    void run()
    {
#ifdef __linux__
        // A batch thread never preempts the thread that wakes it, so handing
        // over a sound does not cost the GUI thread the decoding of it. The
        // sound library's own threads, started from here, inherit this.
        const sched_param batch{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
#endif
        for (;;) {
            bool play = false;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_pending > 0 || m_openWanted; });
                play = m_pending > 0;
                if (play)
                    --m_pending;
                m_playing = play;
                m_openWanted = false;
                m_busySince = Clock::now();
            }
            const bool played = play ? playOnce() : open();
            bool stillOurs = false;
            {
                std::lock_guard lock(m_mutex);
                m_busySince.reset();
                stillOurs = m_playing;
                m_playing = false;
            }
            if (stillOurs) {
                if (played)
                    ++g_desktop;
                else
                    ringBellOnGuiThread();
            }
        }
    }

    // A failed connection is not kept: each later sound tries again, so a
    // server that starts after the program is found.
    bool open()
    {
        if (m_context != nullptr)
            return true;
        m_canberra = Canberra::load();
        if (m_canberra == nullptr)
            return false;
        if (m_canberra->create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return false;
        }
        m_canberra->changeProps(m_context, CA_PROP_APPLICATION_NAME, "Talvenor Countdown",
                                CA_PROP_APPLICATION_ID, "talvenor-countdown", nullptr);
        if (m_canberra->open(m_context) != CA_SUCCESS) {
            close();
            return false;
        }
        return true;
    }

    void close()
    {
        m_canberra->destroy(m_context);
        m_context = nullptr;
    }

    bool playOnce()
    {
        if (!open())
            return false;
        int result = m_canberra->play(m_context, 0, CA_PROP_EVENT_ID, "bell",
                                      CA_PROP_EVENT_DESCRIPTION, "Countdown signal", nullptr);
        // No bell in the desktop's theme, or no theme at all: our own chime.
        if (result != CA_SUCCESS && !m_chime.empty())
            result = m_canberra->play(m_context, 0, CA_PROP_MEDIA_FILENAME, m_chime.c_str(),
                                      CA_PROP_EVENT_DESCRIPTION, "Countdown signal", nullptr);
        if (result == CA_SUCCESS)
            return true;
        // The server may have gone away; the next sound reconnects.
        close();
        return false;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_pending = 0;
    bool m_openWanted = false;
    std::optional<Clock::time_point> m_busySince;  // set while in a server call
    bool m_playing = false;  // the call in progress plays a sound no bell stood in for

    const std::string m_chime;  // empty when not found
    // Used by the worker thread only.
    const Canberra* m_canberra = nullptr;
    ca_context* m_context = nullptr;
};

// Never destroyed: at exit the worker thread may still be inside a call to a
// hung server, and it must not find its state gone.
SoundWorker& worker()
{
    static auto* const instance = new SoundWorker;
    return *instance;
}

}  // namespace

void prepareSystemSound()
{
    watchApp();
    worker().requestOpen();
}

void playSystemSound()
{
    watchApp();
    for (int bells = worker().requestPlay(); bells > 0; --bells) {
        ringBell();
    }
}

SystemSoundCounts systemSoundCounts()
{
    return {g_desktop.load(), g_fallback.load()};
}

}  // namespace platform
