#pragma once

// The TLS context of one broker connection, made by the link and handed to
// libmosquitto, so the link's own check and libmosquitto's connection verify
// the broker alike: TLS 1.2 or later, the broker's certificate against the
// trusted authorities and its name against the host's. Its verification
// keeps what it refused, for a message that says why.

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "connection_problem.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct x509_store_ctx_st X509_STORE_CTX;

namespace exam_link {

struct OpenSslApi;

// The authorities to trust: the --ca-file, or the system's as a file or a folder.
struct Trust {
    QString file;
    QString folder;
    bool system = true;  // false: `file` is the one the user gave
};

class TlsContext {
public:
    // Null, with the reason in `problem`, when the authorities cannot be read.
    static std::unique_ptr<TlsContext> make(const OpenSslApi& api, const QString& host, int port,
                                            const Trust& trust, QString& problem);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    SSL_CTX* get() const { return m_context; }
    // The --ca-file the broker's authority must be in; empty for the system's.
    const QString& userTrustFile() const { return m_userTrustFile; }

    // What the verification refused since the last forget(); the
    // connection's thread alone calls these and runs the handshakes.
    const std::optional<CertificateRefusal>& refusal() const { return m_refusal; }
    void forget() { m_refusal.reset(); }

private:
    TlsContext(const OpenSslApi& api, SSL_CTX* context, QString userTrustFile)
        : m_api(api), m_context(context), m_userTrustFile(std::move(userTrustFile))
    {
    }
    static int verify(int preverified, X509_STORE_CTX* store);
    void keep(X509_STORE_CTX* store);

    const OpenSslApi& m_api;
    SSL_CTX* m_context;
    const QString m_userTrustFile;
    std::optional<CertificateRefusal> m_refusal;
};

// A file name as OpenSSL opens it: UTF-8 on Windows, where OpenSSL 3 turns
// it into UTF-16 itself (the ANSI code page would lose the characters of a
// profile folder outside it); the locale's encoding elsewhere.
QByteArray openSslFileName(const QString& path);

}  // namespace exam_link
