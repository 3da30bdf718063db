/*
 * Opens a TCP connection to the broker, runs a TLS handshake over it when a context is given, and
 * turns the fault that ends the attempt into one line of text. checkBroker maps each outcome of
 * the connection to its message and closes the handle; handshake drives OpenSSL step by step,
 * waiting on the socket in between. Both stages work to the same deadline, so the handshake has
 * only the time the connection left over.
 */
#include "broker_check.h"

#include "connection_problem.h"
#include "openssl_api.h"
#include "tls_context.h"

namespace exam_link {

namespace {

QString handshake(const BrokerCheck& check, tcp::Handle handle)
{
    const OpenSslApi& api = *openSslApi();
    const QByteArray host = check.host.toUtf8();
    // With code 0 the text is the system's last error, so nothing that could overwrite that may
    // run before this call.
    const auto failed = [&](unsigned long code, bool serverSpoke) {
        const QString text = code ? QString::fromUtf8(api.err_reason(code)) : qt_error_string();
        return ConnectionProblem::tls(code, serverSpoke, text, check.host, check.port);
    };
    // get_error also looks at this thread's error queue: an entry left by earlier work would make
    // a plain wait look like a failure.
    api.err_clear();
    SSL* ssl = api.ssl_new(check.tls->get());
    if (!ssl)
        return failed(api.err_get(), false);
    // Windows' SOCKET fits in an int, as OpenSSL's own programs assume.
    api.set_fd(ssl, int(handle));
    // The server name, as libmosquitto sends it.
    api.ssl_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                 const_cast<char*>(host.constData()));
    check.tls->forget();
    QString problem;
    for (;;) {
        const int rc = api.connect(ssl);
        if (rc == 1) {
            api.shutdown(ssl);  // a close_notify: the broker logs a client that left in order
            break;
        }
        const int error = api.get_error(ssl, rc);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            const tcp::Wait waited =
                tcp::waitFor(handle, error == SSL_ERROR_WANT_WRITE, check.deadline, check.stopping);
            if (waited == tcp::Wait::Ready)
                continue;
            // A wait that was stopped leaves the problem empty, as success does.
            if (waited == tcp::Wait::TimedOut)
                problem = ConnectionProblem::noTlsAnswer(check.host, check.port, check.seconds);
            break;
        }
        // The verification's own finding comes first, as OpenSSL's error code would say only that
        // the certificate failed.
        if (const std::optional<CertificateRefusal>& refusal = check.tls->refusal())
            problem = ConnectionProblem::certificate(*refusal, check.host, check.tls->userTrustFile());
        else
            problem = failed(api.err_get(), api.bio_number_read(api.get_rbio(ssl)) > 0);
        break;
    }
    api.err_clear();
    api.ssl_free(ssl);
    return problem;
}

}  // namespace

// The early returns leave `needsIt` false. After the handshake it is decided by comparing texts,
// so noTlsAnswer must get the same arguments here as in handshake.
QString checkBroker(const BrokerCheck& check, bool& needsIt)
{
    needsIt = false;
    const tcp::Connection connection =
        tcp::connect(check.host.toUtf8(), check.port, check.deadline, check.stopping);
    switch (connection.outcome) {
    case tcp::Connection::Stopped:
        return {};
    case tcp::Connection::NameUnknown:
        return ConnectionProblem::nameUnknown(check.host, connection.why);
    case tcp::Connection::Refused:
        return ConnectionProblem::refused(check.host, check.port);
    case tcp::Connection::Unreachable:
        return ConnectionProblem::unreachable(check.host, check.port, connection.why);
    case tcp::Connection::NoAnswer:
        return ConnectionProblem::noAnswer(check.host, check.port, check.seconds);
    case tcp::Connection::Connected:
        break;
    }
    const QString problem = check.tls ? handshake(check, connection.handle) : QString();
    tcp::close(connection.handle);
    // A server that took the connection and never began TLS may be busy;
    // anything else the handshake met is the set-up's.
    needsIt = !problem.isEmpty() &&
              problem != ConnectionProblem::noTlsAnswer(check.host, check.port, check.seconds);
    return problem;
}

}  // namespace exam_link
