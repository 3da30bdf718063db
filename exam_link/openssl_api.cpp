/*
 * Finds the OpenSSL functions the link calls itself, in libssl and libcrypto, and keeps them in
 * one table for the program's life. openSslApi() builds it at the first call, which the
 * connection's thread makes when it prepares TLS; afterwards the table is only read. Both
 * libraries must load and every name must be found, otherwise callers get null and a reason.
 */
#include "openssl_api.h"

#include <QCoreApplication>
#include <QLibrary>

#include <memory>

namespace exam_link {

namespace {

// A function of libssl or of libcrypto: on Windows each DLL answers only for
// its own functions.
template <typename F>
bool resolve(QLibrary& ssl, QLibrary& crypto, const char* name, F& function)
{
    // On Windows ERR_get_error, for example, is not found in libssl and comes from the second
    // lookup. On Linux the first lookup also searches the libraries libssl depends on, so it
    // usually finds libcrypto's functions already.
    QFunctionPointer found = ssl.resolve(name);
    if (!found)
        found = crypto.resolve(name);
    function = reinterpret_cast<F>(found);
    return function != nullptr;
}

std::unique_ptr<OpenSslApi> loadApi(QString& error)
{
#ifdef Q_OS_WIN
    // The DLLs beside the program, which mosquitto.dll has loaded already.
    const QString folder = QCoreApplication::applicationDirPath();
    static QLibrary ssl(folder + QStringLiteral("/libssl-3-x64"));
    static QLibrary crypto(folder + QStringLiteral("/libcrypto-3-x64"));
#else
    // Major version 3 on both, libssl.so.3 and libcrypto.so.3 on Linux. It has to be the OpenSSL
    // libmosquitto uses: the TLS context made through this table is handed to libmosquitto, and
    // another copy could not work with it.
    static QLibrary ssl(QStringLiteral("ssl"), 3);
    static QLibrary crypto(QStringLiteral("crypto"), 3);
#endif
    // Stops at the first library that fails, so the reason is that library's own.
    for (QLibrary* library : {&ssl, &crypto}) {
        if (!library->load()) {
            error = library->errorString();
            return nullptr;
        }
    }
    auto api = std::make_unique<OpenSslApi>();
    // The generic lambda takes each field by reference with its own type, so resolve() casts to
    // the right signature every time.
    const auto r = [&](const char* name, auto& function) { return resolve(ssl, crypto, name, function); };
    // These must be names the libraries export. Many OpenSSL calls are macros or inline functions
    // with no symbol to look up, so the table holds what lies beneath them: SSL_CTX_ctrl,
    // SSL_ctrl, OPENSSL_sk_num.
    const bool all =
        r("TLS_client_method", api->client_method) && r("SSL_CTX_new", api->ctx_new) &&
        r("SSL_CTX_free", api->ctx_free) && r("SSL_CTX_ctrl", api->ctx_ctrl) &&
        r("SSL_CTX_set_options", api->ctx_set_options) &&
        r("SSL_CTX_load_verify_locations", api->ctx_load_verify_locations) &&
        r("SSL_CTX_set_verify", api->ctx_set_verify) && r("SSL_CTX_get0_param", api->ctx_get0_param) &&
        r("SSL_CTX_set_ex_data", api->ctx_set_ex_data) && r("SSL_CTX_get_ex_data", api->ctx_get_ex_data) &&
        r("SSL_get_ex_data_X509_STORE_CTX_idx", api->store_ctx_ssl_index) &&
        r("SSL_get_SSL_CTX", api->ssl_ctx_of) && r("SSL_new", api->ssl_new) && r("SSL_free", api->ssl_free) &&
        r("SSL_set_fd", api->set_fd) && r("SSL_ctrl", api->ssl_ctrl) && r("SSL_connect", api->connect) &&
        r("SSL_get_error", api->get_error) && r("SSL_shutdown", api->shutdown) &&
        r("SSL_get_rbio", api->get_rbio) && r("ERR_get_error", api->err_get) &&
        r("ERR_clear_error", api->err_clear) && r("ERR_reason_error_string", api->err_reason) &&
        r("X509_VERIFY_PARAM_set1_host", api->param_set1_host) &&
        r("X509_VERIFY_PARAM_set1_ip_asc", api->param_set1_ip_asc) &&
        r("X509_VERIFY_PARAM_set_hostflags", api->param_set_hostflags) &&
        r("X509_STORE_CTX_get_ex_data", api->store_ctx_get_ex_data) &&
        r("X509_STORE_CTX_get_error", api->store_ctx_error) &&
        r("X509_STORE_CTX_get_error_depth", api->store_ctx_depth) &&
        r("X509_STORE_CTX_get_current_cert", api->store_ctx_cert) && r("X509_get_ext_d2i", api->get_ext_d2i) &&
        r("OPENSSL_sk_num", api->stack_count) && r("OPENSSL_sk_value", api->stack_value) &&
        r("GENERAL_NAMES_free", api->general_names_free) && r("ASN1_STRING_get0_data", api->string_data) &&
        r("ASN1_STRING_length", api->string_length) && r("X509_get_subject_name", api->subject_name) &&
        r("X509_get_issuer_name", api->issuer_name) &&
        r("X509_NAME_get_text_by_NID", api->name_text_by_nid) && r("X509_get0_notBefore", api->not_before) &&
        r("X509_get0_notAfter", api->not_after) && r("ASN1_TIME_to_tm", api->time_to_tm) &&
        r("X509_verify_cert_error_string", api->verify_error_string) &&
        r("BIO_number_read", api->bio_number_read);
    if (!all) {
        error = ssl.errorString();
        return nullptr;
    }
    // No initialising call as for libmosquitto: OpenSSL has set itself up on first use since
    // 1.1.0.
    return api;
}

}  // namespace

const OpenSslApi* openSslApi(QString* error)
{
    static QString loadError;
    // loadError is declared first because loadApi() writes to it here. The result is final, so
    // with OpenSSL absent each connection attempt reports the same reason without searching the
    // disk again.
    static const std::unique_ptr<OpenSslApi> loaded = loadApi(loadError);
    if (error)
        *error = loadError;
    return loaded.get();
}

}  // namespace exam_link
