#include "mosquitto_transport.h"

// Built where libmosquitto's header is missing: the window says why it
// never connects.

namespace exam_link {

struct MosquittoTransport::Worker {};

MosquittoTransport::MosquittoTransport(Setup setup, QObject* parent)
    : Transport(parent), m_setup(std::move(setup))
{
}

MosquittoTransport::~MosquittoTransport() = default;

void MosquittoTransport::start()
{
    emit connectionChanged(false, tr("this build has no broker client"));
}

void MosquittoTransport::publish(const QString&, const QByteArray&, bool) {}

void MosquittoTransport::deliverWaiting() {}

}  // namespace exam_link
