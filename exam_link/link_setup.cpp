/*
 * Builds a session from the options: it gathers all the transport needs, hands the transport over
 * to the session, and supplies the system's clock in milliseconds since the epoch.
 */
#include "link_setup.h"

#include <QDateTime>

#include "mosquitto_transport.h"
#include "platform/trusted_authorities.h"
#include "topics.h"

namespace exam_link {

std::unique_ptr<Session> makeLink(const LinkOptions& options, const QString& version)
{
    MosquittoTransport::Setup setup;
    setup.options = options;
    setup.subscriptions = Session::subscriptions(options);
    // The broker marks this window offline on its own status topic when
    // its connection breaks.
    setup.willTopic = topics::status(options.exam, options.user, options.screen);
    // MQTT sends the will within the connect request, so it must be settled before the transport
    // connects.
    setup.willPayload = Session::offlineStatus(options, version);
    // A caFile takes the place of the system's authorities, so they are looked up only without
    // one.
    if (options.tls && options.caFile.isEmpty()) {
        const platform::TrustedAuthorities trusted = platform::systemTrustedAuthorities();
        setup.trustedFile = trusted.file;
        setup.trustedFolder = trusted.folder;
        setup.trustedProblem = trusted.problem;
    }
    return std::make_unique<Session>(options, std::make_unique<MosquittoTransport>(std::move(setup)),
                                     [] { return QDateTime::currentMSecsSinceEpoch(); }, version);
}

}  // namespace exam_link
