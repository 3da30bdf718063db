#include "mosquitto_transport.h"

#include <QDateTime>
#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "broker_check.h"
#include "connection_problem.h"
#include "mosquitto_api.h"
#include "openssl_api.h"
#include "screen_key.h"
#include "tls_context.h"

namespace exam_link {

namespace {

constexpr int keepAliveSeconds = 10;
constexpr auto firstDelay = std::chrono::seconds(1);
constexpr auto longestDelay = std::chrono::seconds(30);

using Clock = std::chrono::steady_clock;

qint64 utcMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

// The connection runs on a thread of its own, not on libmosquitto's
// loop_start thread: that thread gives up for good after a refused password
// or a failed TLS handshake, and its back-off has no jitter, while a room
// must keep retrying, and fifty rooms must not all knock at the same second
// after a broker restart. Checking, connecting, DNS and TLS happen on this
// thread; the window hears of it through queued signals and never waits for it.
struct MosquittoTransport::Worker {
    Worker(MosquittoTransport* transport, const MosquittoApi* library, Setup copy,
           Answerer answer)
        : owner(transport), api(library), setup(std::move(copy)), answerer(std::move(answer))
    {
    }
    ~Worker()
    {
        if (mosq)
            api->destroy(mosq);  // before the TLS context its connection refers to
        api->property_free_all(&properties);
    }
    // Reached only under the mutex and while not stopping: a connection
    // attempt that outlives the window must not touch it.
    MosquittoTransport* owner;
    const MosquittoApi* api;
    const Setup setup;
    const Answerer answerer;
    mosquitto* mosq = nullptr;
    mosquitto_property* properties = nullptr;  // of the connection request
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
    // The thread's own: the TLS context, and what the broker or OpenSSL said
    // of the current attempt.
    std::unique_ptr<TlsContext> tls;
    QString refusal;
    unsigned long openSslError = 0;
    bool needsIt = false;  // of the attempt that ended last
    std::minstd_rand random{std::random_device{}()};

    void run();
    QString connectOnce(bool& wasUp);
    QString prepareTls();
    QString describe(int rc);
    bool isStopping()
    {
        std::lock_guard lock(mutex);
        return stopping;
    }
    void tell(bool up, const QString& detail, bool mend = false)
    {
        std::lock_guard lock(mutex);
        if (!stopping)
            emit owner->connectionChanged(up, detail, mend);
    }
    void waitBefore(std::chrono::milliseconds delay);

    static void onConnect(mosquitto*, void* self, int rc, int flags, const mosquitto_property*);
    static void onDisconnect(mosquitto*, void* self, int rc, const mosquitto_property*);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void onLog(mosquitto*, void* self, int level, const char* text);
};

void MosquittoTransport::Worker::run()
{
    auto delay = std::chrono::milliseconds(firstDelay);
    for (;;) {
        bool wasUp = false;
        const QString why = connectOnce(wasUp);
        if (isStopping())
            return;
        {
            std::lock_guard lock(mutex);
            connected = false;
        }
        tell(false, why, needsIt);
        if (wasUp)
            delay = firstDelay;
        // Jitter of ±20 % spreads the rooms' retries apart.
        std::uniform_real_distribution<double> jitter(0.8, 1.2);
        waitBefore(std::chrono::milliseconds(std::llround(delay.count() * jitter(random))));
        delay = std::min<std::chrono::milliseconds>(delay * 2, longestDelay);
    }
}

// One attempt and the connection it makes, to its end; returns why it ended.
QString MosquittoTransport::Worker::connectOnce(bool& wasUp)
{
    const LinkOptions& options = setup.options;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(attemptSeconds);
    needsIt = false;
    if (options.tls && !tls) {
        if (QString problem = prepareTls(); !problem.isEmpty()) {
            needsIt = true;
            return problem;
        }
    }
    // libmosquitto's connect() would wait minutes for a host that does not
    // answer; the check gives up at the deadline, and says why. The broker
    // has just answered when libmosquitto connects.
    const QString problem = checkBroker(
        {options.host, options.port, tls.get(), deadline, attemptSeconds, [this] { return isStopping(); }},
        needsIt);
    if (!problem.isEmpty() || isStopping())
        return problem;

    refusal.clear();
    openSslError = 0;
    if (tls)
        tls->forget();
    const QByteArray host = options.host.toUtf8();
    // Every attempt gives the request's properties again: libmosquitto keeps
    // them only from the last call of this kind.
    const int rc = api->connect_bind_v5(mosq, host.constData(), options.port, keepAliveSeconds, nullptr,
                                        properties);
    if (rc != MOSQ_ERR_SUCCESS)
        return describe(rc);
    int loopRc = MOSQ_ERR_SUCCESS;
    while (loopRc == MOSQ_ERR_SUCCESS) {
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return {};
            wasUp = wasUp || connected;
        }
        if (!wasUp && Clock::now() >= deadline)
            return ConnectionProblem::noLoginAnswer(options.host, options.port, attemptSeconds);
        loopRc = api->loop(mosq, 500, 1);
    }
    return refusal.isEmpty() ? describe(loopRc) : refusal;
}

// The TLS context, made once the first attempt needs it; a problem with the
// authorities' file is told at each attempt until it is mended.
QString MosquittoTransport::Worker::prepareTls()
{
    QString error;
    const OpenSslApi* openSsl = openSslApi(&error);
    if (!openSsl)
        return tr("OpenSSL cannot be loaded: %1").arg(error);
    const bool system = setup.options.caFile.isEmpty();
    if (system && !setup.trustedProblem.isEmpty())
        return tr("TLS set-up failed: %1").arg(setup.trustedProblem);
    const Trust trust{system ? setup.trustedFile : setup.options.caFile,
                      system ? setup.trustedFolder : QString(), system};
    QString problem;
    tls = TlsContext::make(*openSsl, setup.options.host, setup.options.port, trust, problem);
    if (!tls)
        return problem;
    // Without libmosquitto's defaults: its own verification would replace
    // the context's, which keeps what it refused.
    api->int_option(mosq, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
    api->void_option(mosq, MOSQ_OPT_SSL_CTX, tls->get());
    return {};
}

QString MosquittoTransport::Worker::describe(int rc)
{
    const LinkOptions& options = setup.options;
    switch (rc) {
    case MOSQ_ERR_TLS:
        needsIt = true;
        if (tls && tls->refusal())
            return ConnectionProblem::certificate(*tls->refusal(), options.host, tls->userTrustFile());
        if (openSslError)
            return ConnectionProblem::tls(openSslError, true,
                                          QString::fromUtf8(openSslApi()->err_reason(openSslError)),
                                          options.host, options.port);
        break;
    case MOSQ_ERR_KEEPALIVE:
        return ConnectionProblem::stoppedAnswering();
    case MOSQ_ERR_ERRNO:
        return qt_error_string(errno);
    default:
        break;
    }
    return QString::fromUtf8(api->strerror(rc));
}

void MosquittoTransport::Worker::waitBefore(std::chrono::milliseconds delay)
{
    std::unique_lock lock(mutex);
    wake.wait_for(lock, delay, [this] { return stopping; });
}

void MosquittoTransport::Worker::onConnect(mosquitto*, void* self, int rc, int, const mosquitto_property*)
{
    auto* worker = static_cast<Worker*>(self);
    if (rc != 0) {
        worker->needsIt = true;
        worker->refusal = rc == MQTT_RC_BAD_USERNAME_OR_PASSWORD || rc == MQTT_RC_NOT_AUTHORIZED
                              ? ConnectionProblem::accountRefused(worker->setup.options.user)
                              : ConnectionProblem::brokerRefused(QString::fromUtf8(worker->api->reason_string(rc)));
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

void MosquittoTransport::Worker::onDisconnect(mosquitto*, void* self, int rc, const mosquitto_property*)
{
    auto* worker = static_cast<Worker*>(self);
    // The broker's own reasons (a DISCONNECT packet) are MQTT 5 reason
    // codes, from 128 up; below are libmosquitto's, which the loop's result
    // tells. (Mosquitto 2.0 closes a connection taken over by the same
    // client id before its DISCONNECT is out: that reads "connection lost".)
    if (rc >= 128)
        worker->refusal = ConnectionProblem::brokerClosed(QString::fromUtf8(worker->api->reason_string(rc)));
    std::lock_guard lock(worker->mutex);
    worker->connected = false;
}

// libmosquitto logs OpenSSL's error queue as "OpenSSL Error[0]: error:0A000086:...":
// the first code says why its own handshake failed.
void MosquittoTransport::Worker::onLog(mosquitto*, void* self, int level, const char* text)
{
    auto* worker = static_cast<Worker*>(self);
    static constexpr char first[] = "OpenSSL Error[0]: error:";
    const char* found = level == MOSQ_LOG_ERR ? std::strstr(text, first) : nullptr;
    if (found && worker->openSslError == 0)
        worker->openSslError = std::strtoul(found + sizeof first - 1, nullptr, 16);
}

void MosquittoTransport::Worker::onMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* worker = static_cast<Worker*>(self);
    const qint64 arrived = utcMs();
    // Larger messages are never valid: not even copied.
    if (message->payloadlen < 0 || message->payloadlen > maxMessageBytes || message->topic == nullptr)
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
        m_worker.reset();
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
    const MosquittoApi* library = mosquittoApi(&error);
    if (!library) {
        emit connectionChanged(false, tr("libmosquitto cannot be loaded: %1").arg(error));
        return;
    }
    const LinkOptions& options = m_setup.options;
    auto worker = std::make_unique<Worker>(this, library, m_setup, m_answerer);
    mosquitto* mosq = library->create(newClientId(options.exam, options.user).constData(), true, worker.get());
    if (!mosq) {
        emit connectionChanged(false, tr("the broker client cannot be made"));
        return;
    }
    worker->mosq = mosq;
    m_worker = std::move(worker);
    library->threaded_set(mosq, true);
    library->int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    library->property_add_int32(&m_worker->properties, MQTT_PROP_MAXIMUM_PACKET_SIZE, maxPacketBytes);
    const QByteArray user = options.user.toUtf8();
    library->username_pw_set(mosq, user.isEmpty() ? nullptr : user.constData(),
                             options.password.isEmpty() ? nullptr : options.password.constData());
    if (!m_setup.willTopic.isEmpty())
        library->will_set(mosq, m_setup.willTopic.toUtf8().constData(),
                          static_cast<int>(m_setup.willPayload.size()),
                          m_setup.willPayload.constData(), 1, true);
    library->connect_v5_callback_set(mosq, &Worker::onConnect);
    library->disconnect_v5_callback_set(mosq, &Worker::onDisconnect);
    library->message_callback_set(mosq, &Worker::onMessage);
    library->log_callback_set(mosq, &Worker::onLog);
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
