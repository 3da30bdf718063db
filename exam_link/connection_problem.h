#pragma once

// Why a connection to the broker failed, each reason in one plain line for
// the window's title, the office's Rooms window and stderr. A school's IT
// reads them to mend the broker, its certificate or a room's settings, so
// each names what it is about: the host and port, the file, the certificate's
// names and dates. Built from what the link learnt; no I/O here.

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

namespace exam_link {

// What the certificate check refused, as the verification saw it.
struct CertificateRefusal {
    long error = 0;        // X509_V_ERR_...
    int depth = 0;         // 0: the broker's own certificate; more: an authority above it
    QString subject;       // the refused certificate's common name
    QString issuer;        // the common name of the authority that signed it
    QStringList names;     // the names it is made out to (its alternative names, else its common name)
    QDateTime notBefore;   // UTC
    QDateTime notAfter;    // UTC
    QString openSslText;   // OpenSSL's own words for `error`
};

class ConnectionProblem {
    Q_DECLARE_TR_FUNCTIONS(ConnectionProblem)
public:
    // Connecting.
    static QString nameUnknown(const QString& host, const QString& why);
    static QString refused(const QString& host, int port);
    static QString unreachable(const QString& host, int port, const QString& why);
    static QString noAnswer(const QString& host, int port, int seconds);
    static QString noTlsAnswer(const QString& host, int port, int seconds);
    static QString noLoginAnswer(const QString& host, int port, int seconds);

    // TLS. `trustFile` is the --ca-file, or empty for the system's authorities.
    static QString certificate(const CertificateRefusal& refusal, const QString& host,
                               const QString& trustFile);
    // From OpenSSL's error code (0 for a connection closed or reset); `serverSpoke`:
    // whether any byte came from the server before it.
    static QString tls(unsigned long openSslError, bool serverSpoke, const QString& openSslText,
                       const QString& host, int port);
    static QString trustUnreadable(const QString& path, const QString& why);
    static QString trustEmpty(const QString& path);

    // The broker's answers.
    static QString accountRefused(const QString& user);
    static QString brokerRefused(const QString& reason);
    static QString brokerClosed(const QString& reason);
    static QString stoppedAnswering();
};

}  // namespace exam_link
