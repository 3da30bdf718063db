#include "mosquitto_transport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QLibrary>
#include <QMetaObject>

#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

namespace exam_link {

// The functions of libmosquitto the link calls, looked up once. The header
// gives their types; nothing links against the library.
struct MosquittoApi {
    decltype(&mosquitto_lib_init) lib_init;
    decltype(&mosquitto_new) create;
    decltype(&mosquitto_destroy) destroy;
    decltype(&mosquitto_threaded_set) threaded_set;
    decltype(&mosquitto_username_pw_set) username_pw_set;
    decltype(&mosquitto_will_set) will_set;
    decltype(&mosquitto_tls_set) tls_set;
    decltype(&mosquitto_connect) connect;
    decltype(&mosquitto_reconnect) reconnect;
    decltype(&mosquitto_disconnect) disconnect;
    decltype(&mosquitto_loop) loop;
    decltype(&mosquitto_subscribe) subscribe;
    decltype(&mosquitto_publish) publish;
    decltype(&mosquitto_connect_callback_set) connect_callback_set;
    decltype(&mosquitto_disconnect_callback_set) disconnect_callback_set;
    decltype(&mosquitto_message_callback_set) message_callback_set;
    decltype(&mosquitto_strerror) strerror;
    decltype(&mosquitto_connack_string) connack_string;
};

namespace {

constexpr int keepAliveSeconds = 10;
constexpr auto firstDelay = std::chrono::seconds(1);
constexpr auto longestDelay = std::chrono::seconds(30);

template <typename F>
bool resolve(QLibrary& library, const char* name, F& function)
{
    function = reinterpret_cast<F>(library.resolve(name));
    return function != nullptr;
}

std::unique_ptr<MosquittoApi> loadApi(QString& error)
{
    // Kept loaded for the program's life: the connection's thread runs in it.
#ifdef Q_OS_WIN
    // From the program's own folder, where the zip puts it, by its full
    // path: never a mosquitto.dll from the current folder or the PATH.
    static QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/mosquitto"));
#else
    static QLibrary library(QStringLiteral("mosquitto"), 1);
#endif
    if (!library.load()) {
        error = library.errorString();
        return nullptr;
    }
    auto api = std::make_unique<MosquittoApi>();
    const bool all =
        resolve(library, "mosquitto_lib_init", api->lib_init) &&
        resolve(library, "mosquitto_new", api->create) &&
        resolve(library, "mosquitto_destroy", api->destroy) &&
        resolve(library, "mosquitto_threaded_set", api->threaded_set) &&
        resolve(library, "mosquitto_username_pw_set", api->username_pw_set) &&
        resolve(library, "mosquitto_will_set", api->will_set) &&
        resolve(library, "mosquitto_tls_set", api->tls_set) &&
        resolve(library, "mosquitto_connect", api->connect) &&
        resolve(library, "mosquitto_reconnect", api->reconnect) &&
        resolve(library, "mosquitto_disconnect", api->disconnect) &&
        resolve(library, "mosquitto_loop", api->loop) &&
        resolve(library, "mosquitto_subscribe", api->subscribe) &&
        resolve(library, "mosquitto_publish", api->publish) &&
        resolve(library, "mosquitto_connect_callback_set", api->connect_callback_set) &&
        resolve(library, "mosquitto_disconnect_callback_set", api->disconnect_callback_set) &&
        resolve(library, "mosquitto_message_callback_set", api->message_callback_set) &&
        resolve(library, "mosquitto_strerror", api->strerror) &&
        resolve(library, "mosquitto_connack_string", api->connack_string);
    if (!all) {
        error = library.errorString();
        return nullptr;
    }
    api->lib_init();
    return api;
}

qint64 utcMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

const MosquittoApi* MosquittoTransport::api(QString* error)
{
    static QString loadError;
    static const std::unique_ptr<MosquittoApi> loaded = loadApi(loadError);
    if (error)
        *error = loadError;
    return loaded.get();
}

// The connection runs on a thread of its own, not on libmosquitto's
// loop_start thread: that thread gives up for good after a refused password
// or a failed TLS handshake, and its back-off has no jitter, while a room
// must keep retrying, and fifty rooms must not all knock at the same second
// after a broker restart. Connecting, DNS and TLS happen on this thread;
// the window hears of it through queued signals and never waits for it.
struct MosquittoTransport::Worker {
    Worker(MosquittoTransport* transport, const MosquittoApi* library, Setup copy,
           Answerer answer)
        : owner(transport), api(library), setup(std::move(copy)), answerer(std::move(answer))
    {
    }
    // Reached only under the mutex and while not stopping: a connection
    // attempt that outlives the window must not touch it.
    MosquittoTransport* owner;
    const MosquittoApi* api;
    const Setup setup;
    const Answerer answerer;
    mosquitto* mosq = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool finished = false;
    bool connected = false;  // guarded by mutex
    // The newest message per topic, waiting for the window: a flood of
    // messages replaces them, it does not queue up.
    std::map<QString, std::pair<QByteArray, qint64>> waiting;
    bool deliveryPosted = false;
    QString refusal;  // the broker's answer to the last attempt; the thread's own
    std::minstd_rand random{std::random_device{}()};

    void run();
    void tell(bool up, const QString& detail)
    {
        std::lock_guard lock(mutex);
        if (!stopping)
            emit owner->connectionChanged(up, detail);
    }
    void waitBefore(std::chrono::milliseconds delay);
    QString describe(int rc) const
    {
        if (rc == MOSQ_ERR_ERRNO)
            return QString::fromLocal8Bit(std::strerror(errno));
        return QString::fromUtf8(api->strerror(rc));
    }

    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
};

void MosquittoTransport::Worker::run()
{
    const LinkOptions& options = setup.options;
    const QByteArray host = options.host.toUtf8();
    auto delay = std::chrono::milliseconds(firstDelay);
    bool first = true;
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
        }
        const int rc = first ? api->connect(mosq, host.constData(), options.port, keepAliveSeconds)
                             : api->reconnect(mosq);
        first = false;
        if (rc == MOSQ_ERR_SUCCESS) {
            int loopRc = MOSQ_ERR_SUCCESS;
            while (loopRc == MOSQ_ERR_SUCCESS) {
                {
                    std::lock_guard lock(mutex);
                    if (stopping)
                        return;
                    if (connected)
                        delay = firstDelay;
                }
                loopRc = api->loop(mosq, 500, 1);
            }
            tell(false, refusal.isEmpty() ? describe(loopRc) : refusal);
        } else {
            tell(false, describe(rc));
        }
        {
            std::lock_guard lock(mutex);
            connected = false;
        }
        // Jitter of ±20 % spreads the rooms' retries apart.
        std::uniform_real_distribution<double> jitter(0.8, 1.2);
        waitBefore(std::chrono::milliseconds(std::llround(delay.count() * jitter(random))));
        delay = std::min<std::chrono::milliseconds>(delay * 2, longestDelay);
    }
}

void MosquittoTransport::Worker::waitBefore(std::chrono::milliseconds delay)
{
    std::unique_lock lock(mutex);
    wake.wait_for(lock, delay, [this] { return stopping; });
}

void MosquittoTransport::Worker::onConnect(mosquitto*, void* self, int rc)
{
    auto* worker = static_cast<Worker*>(self);
    if (rc != 0) {
        worker->refusal = QString::fromUtf8(worker->api->connack_string(rc));
        worker->tell(false, worker->refusal);
        return;
    }
    worker->refusal.clear();
    for (const QString& topic : worker->setup.subscriptions)
        worker->api->subscribe(worker->mosq, nullptr, topic.toUtf8().constData(), 1);
    {
        std::lock_guard lock(worker->mutex);
        worker->connected = true;
    }
    worker->tell(true, QString());
}

void MosquittoTransport::Worker::onDisconnect(mosquitto*, void* self, int)
{
    auto* worker = static_cast<Worker*>(self);
    std::lock_guard lock(worker->mutex);
    worker->connected = false;
}

void MosquittoTransport::Worker::onMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* worker = static_cast<Worker*>(self);
    const qint64 arrived = utcMs();
    // Larger messages are never valid: not even copied.
    if (message->payloadlen < 0 || message->payloadlen > 4096 || message->topic == nullptr)
        return;
    const QString topic = QString::fromUtf8(message->topic);
    QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    if (worker->answerer) {
        if (const std::optional<Reply> reply = worker->answerer(topic, payload, arrived)) {
            const QByteArray replyTopic = reply->topic.toUtf8();
            worker->api->publish(worker->mosq, nullptr, replyTopic.constData(),
                                 static_cast<int>(reply->payload.size()),
                                 reply->payload.constData(), 0, false);
            return;
        }
    }
    std::lock_guard lock(worker->mutex);
    if (worker->stopping)
        return;
    auto place = worker->waiting.find(topic);
    if (place != worker->waiting.end())
        place->second = {std::move(payload), arrived};
    else if (worker->waiting.size() < maxWaitingTopics)
        worker->waiting.emplace(topic, std::make_pair(std::move(payload), arrived));
    if (!worker->deliveryPosted) {
        worker->deliveryPosted = true;
        QMetaObject::invokeMethod(worker->owner, &MosquittoTransport::deliverWaiting,
                                  Qt::QueuedConnection);
    }
}

MosquittoTransport::MosquittoTransport(Setup setup, QObject* parent)
    : Transport(parent), m_setup(std::move(setup))
{
}

MosquittoTransport::~MosquittoTransport()
{
    if (!m_worker)
        return;
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->stopping = true;
    }
    m_worker->wake.notify_all();
    m_worker->api->disconnect(m_worker->mosq);
    bool finished = !m_worker->thread.joinable();
    if (!finished) {
        std::unique_lock lock(m_worker->mutex);
        finished = m_worker->wake.wait_for(lock, std::chrono::seconds(3),
                                           [this] { return m_worker->finished; });
    }
    if (finished) {
        if (m_worker->thread.joinable())
            m_worker->thread.join();
        m_worker->api->destroy(m_worker->mosq);
        return;
    }
    // A connection attempt to a host that does not answer can take minutes
    // to give up; the program is closing, so the attempt is left to end with
    // it, its memory kept for it.
    m_worker->thread.detach();
    (void)m_worker.release();
}

void MosquittoTransport::start()
{
    QString error;
    const MosquittoApi* library = api(&error);
    if (!library) {
        emit connectionChanged(false, tr("libmosquitto cannot be loaded: %1").arg(error));
        return;
    }
    const LinkOptions& options = m_setup.options;
    // One client id per exam and account: a restarted window takes over its
    // own session on the broker at once, rather than waiting for the old
    // one's keep-alive to run out.
    const QByteArray id = (QStringLiteral("talvenor/") + options.exam + QLatin1Char('/') + options.user).toUtf8();
    auto worker = std::make_unique<Worker>(this, library, m_setup, m_answerer);
    mosquitto* mosq = library->create(id.constData(), true, worker.get());
    if (!mosq) {
        emit connectionChanged(false, tr("the broker client cannot be made"));
        return;
    }
    worker->mosq = mosq;
    m_worker = std::move(worker);
    library->threaded_set(mosq, true);
    const QByteArray user = options.user.toUtf8();
    library->username_pw_set(mosq, user.isEmpty() ? nullptr : user.constData(),
                             options.password.isEmpty() ? nullptr : options.password.constData());
    if (!m_setup.willTopic.isEmpty())
        library->will_set(mosq, m_setup.willTopic.toUtf8().constData(),
                          static_cast<int>(m_setup.willPayload.size()),
                          m_setup.willPayload.constData(), 1, true);
    if (options.tls) {
        // The broker's certificate is checked against the given authority or
        // the system's, and its name against the host's: libmosquitto does
        // both unless told to be insecure, which this program never does.
        // libmosquitto and OpenSSL take file names in the ANSI code page on
        // Windows, in the locale's encoding on Linux.
        const bool system = options.caFile.isEmpty();
        if (system && !m_setup.trustedProblem.isEmpty()) {
            emit connectionChanged(false, tr("TLS set-up failed: %1").arg(m_setup.trustedProblem));
            return;
        }
        const QByteArray caFile = (system ? m_setup.trustedFile : options.caFile).toLocal8Bit();
        const QByteArray caFolder = (system ? m_setup.trustedFolder : QString()).toLocal8Bit();
        const int rc = library->tls_set(mosq, caFile.isEmpty() ? nullptr : caFile.constData(),
                                        caFolder.isEmpty() ? nullptr : caFolder.constData(), nullptr, nullptr,
                                        nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            emit connectionChanged(false, tr("TLS set-up failed: %1").arg(m_worker->describe(rc)));
            return;
        }
    }
    library->connect_callback_set(mosq, &Worker::onConnect);
    library->disconnect_callback_set(mosq, &Worker::onDisconnect);
    library->message_callback_set(mosq, &Worker::onMessage);
    m_worker->thread = std::thread([worker = m_worker.get()] {
        worker->run();
        std::lock_guard lock(worker->mutex);
        worker->finished = true;
        worker->wake.notify_all();
    });
}

void MosquittoTransport::publish(const QString& topic, const QByteArray& payload, bool retained)
{
    if (!m_worker)
        return;
    // With the threaded flag set this only queues the packet and wakes the
    // connection's thread; it never waits for the network.
    const QByteArray name = topic.toUtf8();
    m_worker->api->publish(m_worker->mosq, nullptr, name.constData(),
                           static_cast<int>(payload.size()), payload.constData(), 1, retained);
}

void MosquittoTransport::deliverWaiting()
{
    std::map<QString, std::pair<QByteArray, qint64>> batch;
    {
        std::lock_guard lock(m_worker->mutex);
        batch.swap(m_worker->waiting);
        m_worker->deliveryPosted = false;
    }
    for (const auto& [topic, message] : batch)
        emit messageArrived(topic, message.first, message.second);
}

}  // namespace exam_link
