/*
 * Puts each way a broker connection can fail into one translatable line. The functions keep no
 * state and most only fill in their values; certificate and tls first choose a message from
 * OpenSSL's codes, falling back on OpenSSL's own words when no case fits. A caller may also
 * compare a returned line with another, as checkBroker does.
 */
#include "connection_problem.h"

// OpenSSL's numbers only: their macros and inline functions, nothing to link.
#include <openssl/err.h>
#include <openssl/sslerr.h>
#include <openssl/x509_vfy.h>

namespace exam_link {

namespace {

// Local time, to the minute: a certificate's dates as a person compares them
// with the clock on the wall.
QString dateText(const QDateTime& utc)
{
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

}  // namespace

QString ConnectionProblem::nameUnknown(const QString& host, const QString& why)
{
    // Both values go in with one arg() call, so a "%2" inside the host is not taken for a
    // placeholder.
    return tr("the broker's name %1 cannot be looked up: %2").arg(host, why);
}

QString ConnectionProblem::refused(const QString& host, int port)
{
    return tr("%1 port %2 refused the connection: is the broker running, and is this its port?")
        .arg(host)
        .arg(port);
}

QString ConnectionProblem::unreachable(const QString& host, int port, const QString& why)
{
    // The free text goes in last: a later arg() would replace any %-number it happened to contain.
    return tr("%1 port %2 cannot be reached from this computer: %3").arg(host).arg(port).arg(why);
}

QString ConnectionProblem::noAnswer(const QString& host, int port, int seconds)
{
    return tr("%1 port %2 did not answer within %3 s").arg(host).arg(port).arg(seconds);
}

// checkBroker recognises this fault by building the line again and comparing, so equal arguments
// must give equal text.
QString ConnectionProblem::noTlsAnswer(const QString& host, int port, int seconds)
{
    return tr("%1 port %2 took the connection but did not begin TLS within %3 s")
        .arg(host)
        .arg(port)
        .arg(seconds);
}

QString ConnectionProblem::noLoginAnswer(const QString& host, int port, int seconds)
{
    return tr("the broker at %1 port %2 did not answer the login within %3 s")
        .arg(host)
        .arg(port)
        .arg(seconds);
}

// Which fields of `refusal` matter depends on its error: the issuer for an unknown authority, the
// names for a wrong host, the subject and one date for the validity period, and `openSslText` for
// the rest.
QString ConnectionProblem::certificate(const CertificateRefusal& refusal, const QString& host,
                                       const QString& trustFile)
{
    switch (refusal.error) {
    // In all these cases the chain does not end at a trusted authority. For a self-signed
    // certificate the issuer shown is the certificate's own name.
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
        return trustFile.isEmpty()
                   ? tr("the broker's certificate is signed by %1, an authority this computer "
                        "does not trust")
                         .arg(quoted(refusal.issuer))
                   : tr("the broker's certificate is signed by %1, which is not the authority "
                        "in %2")
                         .arg(quoted(refusal.issuer), trustFile);
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return tr("the broker's certificate is for %1, not for %2, the name this window "
                  "connects to")
            .arg(refusal.names.join(QStringLiteral(", ")), host);
    // The refused certificate may be an authority's above the broker's own, so this line and the
    // next name its subject and not the host.
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return tr("the certificate of %1 expired on %2")
            .arg(quoted(refusal.subject), dateText(refusal.notAfter));
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return tr("the certificate of %1 is valid only from %2: is this computer's clock right?")
            .arg(quoted(refusal.subject), dateText(refusal.notBefore));
    default:
        return tr("the broker's certificate is refused: %1").arg(refusal.openSslText);
    }
}

QString ConnectionProblem::tls(unsigned long openSslError, bool serverSpoke,
                               const QString& openSslText, const QString& host, int port)
{
    // Reason numbers are unique only within one OpenSSL library, so a code from another library
    // becomes 0 and reaches the default instead of matching an SSL case by chance.
    const int reason = ERR_GET_LIB(openSslError) == ERR_LIB_SSL ? ERR_GET_REASON(openSslError) : 0;
    switch (reason) {
    // The first is the server's alert turning down our versions; the second is our own side
    // turning down the version the server chose.
    case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
    case SSL_R_UNSUPPORTED_PROTOCOL:
        return tr("%1 port %2 speaks only TLS older than version 1.2, which this program "
                  "refuses: the broker needs tls_version tlsv1.2 or later")
            .arg(host)
            .arg(port);
    // Bytes came back, but they do not read as a TLS record, as when a service of another protocol
    // answers.
    case SSL_R_WRONG_VERSION_NUMBER:
    case SSL_R_PACKET_LENGTH_TOO_LONG:
    case SSL_R_HTTP_REQUEST:
        return tr("%1 port %2 answered, but not in TLS: it is not the broker's TLS port")
            .arg(host)
            .arg(port);
    default:
        break;
    }
    // A plain MQTT listener reads the start of TLS as a broken packet and
    // hangs up without a word; a TLS server that refuses says why first.
    const bool closed = openSslError == 0 || reason == SSL_R_UNEXPECTED_EOF_WHILE_READING;
    // A hang-up shows either as code 0 or as an unexpected end of file. With code 0 and no byte
    // received, this line blames a plain MQTT port; with code 0 after some bytes, the general line
    // below gives the error's text.
    if (closed && !serverSpoke)
        return tr("%1 port %2 closed the connection as TLS began: it looks like a plain MQTT "
                  "port, not the broker's TLS port")
            .arg(host)
            .arg(port);
    return tr("the TLS connection to %1 port %2 failed: %3").arg(host).arg(port).arg(openSslText);
}

QString ConnectionProblem::trustUnreadable(const QString& path, const QString& why)
{
    return tr("the authorities' certificates in %1 cannot be read: %2").arg(path, why);
}

QString ConnectionProblem::trustEmpty(const QString& path)
{
    return tr("%1 holds no certificate of an authority").arg(path);
}

QString ConnectionProblem::accountRefused(const QString& user)
{
    return tr("the broker refused the account %1 and its password").arg(quoted(user));
}

QString ConnectionProblem::brokerRefused(const QString& reason)
{
    return tr("the broker refused the connection: %1").arg(reason);
}

QString ConnectionProblem::brokerClosed(const QString& reason)
{
    return tr("the broker closed the connection: %1").arg(reason);
}

QString ConnectionProblem::stoppedAnswering()
{
    return tr("the broker stopped answering");
}

}  // namespace exam_link
