/*
 * Builds the OpenSSL client context that holds the broker to the given trust and name, and records
 * why a certificate was refused. make() loads the trust, sets the name to match and ties the
 * object to its context; during a handshake OpenSSL calls verify(), which finds the object again
 * through that tie and has keep() store the first failure. The helpers before them turn OpenSSL's
 * names, addresses and times into Qt values, copied because the certificate is OpenSSL's.
 */
#include "tls_context.h"

#include <QFile>
#include <QFileInfo>

#include <ctime>

#include "openssl_api.h"

namespace exam_link {

namespace {

// Empty when the name is null or has no common name; the buffer holds at most 255 bytes and the
// closing zero.
QString commonName(const OpenSslApi& api, X509_NAME* name)
{
    char text[256] = {};
    const int length = name ? api.name_text_by_nid(name, NID_commonName, text, sizeof text) : -1;
    return length > 0 ? QString::fromUtf8(text, length) : QString();
}

QString addressText(const unsigned char* bytes, int size)
{
    if (size == 4)
        return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
    // Any other size is no IP address; namesOf drops the empty text.
    if (size != 16)
        return {};
    // IPv6 as people write it: the longest run of zero groups as "::".
    int groups[8];
    for (int i = 0; i < 8; ++i)
        groups[i] = bytes[2 * i] << 8 | bytes[2 * i + 1];
    int runStart = -1, runLength = 0;
    for (int i = 0; i < 8;) {
        int j = i;
        while (j < 8 && groups[j] == 0)
            ++j;
        // A lone zero group stays as 0, and of two equal runs the first wins, as only a longer one
        // replaces it.
        if (j - i > runLength && j - i > 1)
            runStart = i, runLength = j - i;
        i = j == i ? i + 1 : j;
    }
    QString text;
    // Groups 1, 0, 0, 2, 0, 0, 0, 3 have their longest run at index 4 with length 3: "::" is
    // written, i goes to 6 and the loop's step to 7, and 3 follows with no further colon, giving
    // 1:0:0:2::3.
    for (int i = 0; i < 8; ++i) {
        if (i == runStart) {
            text += QStringLiteral("::");
            i += runLength - 1;
            continue;
        }
        if (!text.isEmpty() && !text.endsWith(QLatin1Char(':')))
            text += QLatin1Char(':');
        text += QString::number(groups[i], 16);
    }
    return text;
}

// The names a certificate is made out to: its alternative names, which is
// what a client matches, or its common name when it has none.
QStringList namesOf(const OpenSslApi& api, X509* certificate)
{
    QStringList names;
    // The call decodes a fresh copy, which general_names_free releases after the loop.
    auto* alternatives = static_cast<GENERAL_NAMES*>(
        api.get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    if (alternatives) {
        const auto* stack = reinterpret_cast<const OPENSSL_STACK*>(alternatives);
        for (int i = 0; i < api.stack_count(stack); ++i) {
            const auto* name = static_cast<const GENERAL_NAME*>(api.stack_value(stack, i));
            if (name->type == GEN_DNS)
                names << QString::fromUtf8(reinterpret_cast<const char*>(api.string_data(name->d.dNSName)),
                                           api.string_length(name->d.dNSName));
            else if (name->type == GEN_IPADD)
                names << addressText(api.string_data(name->d.iPAddress), api.string_length(name->d.iPAddress));
        }
        api.general_names_free(alternatives);
    }
    // Done before the test, so that a list of nothing but empty names still lets the common name
    // in.
    names.removeAll(QString());
    if (names.isEmpty())
        names << commonName(api, api.subject_name(certificate));
    return names;
}

QDateTime utcOf(const OpenSslApi& api, const ASN1_TIME* time)
{
    std::tm parts{};
    if (!time || api.time_to_tm(time, &parts) != 1)
        return {};
    // tm counts years from 1900 and months from 0: 125 and 0 are January 2025.
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                     QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
}

}  // namespace

QByteArray openSslFileName(const QString& path)
{
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

std::unique_ptr<TlsContext> TlsContext::make(const OpenSslApi& api, const QString& host, int port,
                                             const Trust& trust, QString& problem)
{
    // Read first, so the message names the file and says what is wrong
    // with it, not OpenSSL's "no certificate or crl found".
    if (!trust.file.isEmpty()) {
        QFile file(trust.file);
        if (!file.open(QIODevice::ReadOnly)) {
            problem = ConnectionProblem::trustUnreadable(trust.file, file.errorString());
            return nullptr;
        }
    } else if (!QFileInfo(trust.folder).isDir()) {
        problem = ConnectionProblem::trustEmpty(trust.folder);
        return nullptr;
    }
    const auto failed = [&api, &host, port](unsigned long error) {
        return ConnectionProblem::tls(error, true, QString::fromUtf8(api.err_reason(error)), host, port);
    };
    SSL_CTX* context = api.ctx_new(api.client_method());
    if (!context) {
        problem = failed(api.err_get());
        return nullptr;
    }
    // From here the object owns the context, so an early return below frees it.
    std::unique_ptr<TlsContext> made(new TlsContext(api, context, trust.system ? QString() : trust.file));
    const QByteArray file = openSslFileName(trust.file);
    const QByteArray folder = openSslFileName(trust.folder);
    // A null pointer means not given; an empty string would be taken as a path.
    if (api.ctx_load_verify_locations(context, file.isEmpty() ? nullptr : file.constData(),
                                      folder.isEmpty() ? nullptr : folder.constData()) != 1) {
        api.err_clear();
        problem = ConnectionProblem::trustEmpty(trust.file.isEmpty() ? trust.folder : trust.file);
        return nullptr;
    }
    // SSL_CTX_set_min_proto_version and SSL_CTX_set_mode are macros over SSL_CTX_ctrl.
    api.ctx_ctrl(context, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    api.ctx_ctrl(context, SSL_CTRL_MODE, SSL_MODE_RELEASE_BUFFERS, nullptr);
    // The broker's name as given: an address is matched against the
    // certificate's addresses, a host name against its names.
    X509_VERIFY_PARAM* parameters = api.ctx_get0_param(context);
    const QByteArray name = host.toUtf8();
    // A wildcard must fill a whole label: "*" can match one, "room*" cannot.
    api.param_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // The first call fails for anything but an IP address, and then the text is set as a host
    // name.
    if (api.param_set1_ip_asc(parameters, name.constData()) != 1 &&
        api.param_set1_host(parameters, name.constData(), 0) != 1) {
        problem = failed(api.err_get());
        api.err_clear();
        return nullptr;
    }
    api.ctx_set_verify(context, SSL_VERIFY_PEER, &TlsContext::verify);
    // The plain pointer stays valid when the unique_ptr moves to the caller, but the object must
    // outlive every connection made from this context, since verify() reads it.
    api.ctx_set_ex_data(context, 0, made.get());
    return made;
}

TlsContext::~TlsContext()
{
    m_api.ctx_free(m_context);
}

int TlsContext::verify(int preverified, X509_STORE_CTX* store)
{
    // OpenSSL's own verdict stands: a passed check goes on, and the 0 below ends the handshake.
    if (preverified)
        return 1;
    const OpenSslApi* api = openSslApi();
    auto* ssl = static_cast<SSL*>(api->store_ctx_get_ex_data(store, api->store_ctx_ssl_index()));
    auto* self = ssl ? static_cast<TlsContext*>(api->ctx_get_ex_data(api->ssl_ctx_of(ssl), 0)) : nullptr;
    if (self && !self->m_refusal)
        self->keep(store);
    return 0;
}

void TlsContext::keep(X509_STORE_CTX* store)
{
    CertificateRefusal refusal;
    refusal.error = m_api.store_ctx_error(store);
    refusal.depth = m_api.store_ctx_depth(store);
    refusal.openSslText = QString::fromUtf8(m_api.verify_error_string(refusal.error));
    // May be null for a failure not tied to one certificate; the error, depth and text are kept
    // all the same.
    if (X509* certificate = m_api.store_ctx_cert(store)) {
        refusal.subject = commonName(m_api, m_api.subject_name(certificate));
        refusal.issuer = commonName(m_api, m_api.issuer_name(certificate));
        refusal.names = namesOf(m_api, certificate);
        if (refusal.subject.isEmpty())
            refusal.subject = refusal.names.value(0);
        refusal.notBefore = utcOf(m_api, m_api.not_before(certificate));
        refusal.notAfter = utcOf(m_api, m_api.not_after(certificate));
    }
    m_refusal = refusal;
}

}  // namespace exam_link
