/*
 * Runs an exam link session over a real broker connection as if the machine had another clock.
 * makeSession wraps the Mosquitto transport so that arrival stamps pass through the same SimClock
 * that gives the session its time, while outgoing messages pass unchanged. Commands turns lines on
 * standard input into word lists for its listeners, and say writes lines to standard output.
 */
#include "crowd_link.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <cmath>
#include <cstdio>

#include "mosquitto_transport.h"
#include "topics.h"

namespace crowd {

namespace {

// The broker client stamps each message with this machine's UTC clock when
// it comes off the network (whole ms); the session takes those stamps as
// readings of its own clock. Here the machine's clock is simulated, so the
// stamps are put through it: the middle of the stamp's ms, on the
// simulated clock.
class ClockedTransport final : public exam_link::Transport {
public:
    ClockedTransport(std::unique_ptr<exam_link::Transport> inner, SimClock clock, Tap tap)
        : m_inner(std::move(inner)), m_clock(clock)
    {
        connect(m_inner.get(), &Transport::connectionChanged, this, &Transport::connectionChanged);
        connect(m_inner.get(), &Transport::messageArrived, this,
                [this, tap = std::move(tap)](const QString& topic, const QByteArray& payload,
                                             qint64 arrivedMs) {
                    // The tap is optional and runs before the session hears of the message. It
                    // gets true time, not the simulated clock's: a stamp of 1000 reaches it as
                    // 1000.5.
                    if (tap)
                        tap(topic, payload, static_cast<double>(arrivedMs) + 0.5);
                    emit messageArrived(topic, payload, stamp(m_clock, arrivedMs));
                });
    }

    void start() override
    {
        // The session hands its answerer over before start().
        if (m_answerer)
            m_inner->setAnswerer([answer = m_answerer, clock = m_clock](const QString& topic,
                                                                        const QByteArray& payload,
                                                                        qint64 arrivedMs) {
                // The inner transport calls this with a true stamp, so answers need the same
                // conversion as messages. It has to be in place before the inner transport starts.
                return answer(topic, payload, stamp(clock, arrivedMs));
            });
        m_inner->start();
    }

    void publish(const QString& topic, const QByteArray& payload, bool retained) override
    {
        m_inner->publish(topic, payload, retained);
    }

private:
    static qint64 stamp(const SimClock& clock, qint64 trueMs)
    {
        // With an offset of 250.7 ms and no drift, a stamp of 1000 becomes 1251.2 and then 1251;
        // without the half it would be 1250. Rounding down matches SimClock::nowMs().
        return static_cast<qint64>(std::floor(clock.at(static_cast<double>(trueMs) + 0.5)));
    }

    std::unique_ptr<exam_link::Transport> m_inner;
    SimClock m_clock;
};

QByteArray readPassword(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("link_crowd: cannot read %s", qPrintable(path));
    // Only the first line counts, and trimming keeps its line end out of the password.
    return file.readLine().trimmed();
}

}  // namespace

std::unique_ptr<exam_link::Session> makeSession(const Place& place, exam_link::Role role,
                                                const QString& account, const SimClock& clock,
                                                Tap tap)
{
    using exam_link::Session;
    const QString version = QStringLiteral("link-crowd");
    exam_link::LinkOptions options;
    options.role = role;
    options.exam = place.exam;
    options.host = place.host;
    options.port = place.port;
    options.user = account;
    options.password =
        readPassword(place.accountsDir + QLatin1Char('/') + account + QStringLiteral(".pw"));
    options.caFile = place.caFile;
    exam_link::MosquittoTransport::Setup setup;
    setup.options = options;
    setup.subscriptions = Session::subscriptions(options);
    // The will is what the broker publishes for this client when its connection is lost without a
    // proper disconnect.
    setup.willTopic = exam_link::topics::status(options.exam, options.user, options.screen);
    setup.willPayload = Session::offlineStatus(options, version);
    auto transport = std::make_unique<ClockedTransport>(
        std::make_unique<exam_link::MosquittoTransport>(std::move(setup)), clock, std::move(tap));
    // The session's own readings and the arrival stamps have to come from the same clock, or their
    // differences would contain the simulated offset.
    return std::make_unique<Session>(
        options, std::move(transport), [clock] { return clock.nowMs(); }, version);
}

void say(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    // Output to a pipe is buffered in blocks, so without the flush a reader could wait long for a
    // finished line.
    std::fflush(stdout);
}

QString ms(double value)
{
    return QString::number(value, 'f', 3);
}

Commands::Commands(QObject* parent) : QObject(parent)
{
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &Commands::readMore);
}

void Commands::readMore()
{
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Zero is the end of the input and a negative count an error. Both end the event loop, and an
    // unfinished last line is dropped.
    if (got <= 0) {
        QCoreApplication::quit();
        return;
    }
    m_pending.append(buffer, got);
    // A read may hold several lines or stop inside one: "go 1\nst" emits "go" and "1", and "st"
    // stays pending until its newline arrives. Decoding whole lines only also keeps a UTF-8
    // character split between two reads intact.
    for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0;) {
        const QString line = QString::fromUtf8(m_pending.left(end));
        m_pending.remove(0, end + 1);
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty())
            emit command(words);
    }
}

}  // namespace crowd
