#pragma once

// The functions of OpenSSL the link calls itself: to build the TLS context it
// hands libmosquitto (so it learns why a certificate is refused) and to check
// a broker before connecting. Looked up at run time in the OpenSSL that
// libmosquitto has loaded already (version 3: Debian's, and the one the
// Windows zip carries beside mosquitto.dll), so nothing of it loads for a
// single timer and one process never holds two OpenSSLs.

#include <QString>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace exam_link {

struct OpenSslApi {
    // libssl
    decltype(&TLS_client_method) client_method;
    decltype(&SSL_CTX_new) ctx_new;
    decltype(&SSL_CTX_free) ctx_free;
    decltype(&SSL_CTX_ctrl) ctx_ctrl;
    decltype(&SSL_CTX_set_options) ctx_set_options;
    decltype(&SSL_CTX_load_verify_locations) ctx_load_verify_locations;
    decltype(&SSL_CTX_set_verify) ctx_set_verify;
    decltype(&SSL_CTX_get0_param) ctx_get0_param;
    decltype(&SSL_CTX_set_ex_data) ctx_set_ex_data;
    decltype(&SSL_CTX_get_ex_data) ctx_get_ex_data;
    decltype(&SSL_get_ex_data_X509_STORE_CTX_idx) store_ctx_ssl_index;
    decltype(&SSL_get_SSL_CTX) ssl_ctx_of;
    decltype(&SSL_new) ssl_new;
    decltype(&SSL_free) ssl_free;
    decltype(&SSL_set_fd) set_fd;
    decltype(&SSL_ctrl) ssl_ctrl;
    decltype(&SSL_connect) connect;
    decltype(&SSL_get_error) get_error;
    decltype(&SSL_shutdown) shutdown;
    decltype(&SSL_get_rbio) get_rbio;
    // libcrypto
    decltype(&ERR_get_error) err_get;
    decltype(&ERR_clear_error) err_clear;
    decltype(&ERR_reason_error_string) err_reason;
    decltype(&X509_VERIFY_PARAM_set1_host) param_set1_host;
    decltype(&X509_VERIFY_PARAM_set1_ip_asc) param_set1_ip_asc;
    decltype(&X509_VERIFY_PARAM_set_hostflags) param_set_hostflags;
    decltype(&X509_STORE_CTX_get_ex_data) store_ctx_get_ex_data;
    decltype(&X509_STORE_CTX_get_error) store_ctx_error;
    decltype(&X509_STORE_CTX_get_error_depth) store_ctx_depth;
    decltype(&X509_STORE_CTX_get_current_cert) store_ctx_cert;
    decltype(&X509_get_ext_d2i) get_ext_d2i;
    decltype(&OPENSSL_sk_num) stack_count;
    decltype(&OPENSSL_sk_value) stack_value;
    decltype(&GENERAL_NAMES_free) general_names_free;
    decltype(&ASN1_STRING_get0_data) string_data;
    decltype(&ASN1_STRING_length) string_length;
    decltype(&X509_get_subject_name) subject_name;
    decltype(&X509_get_issuer_name) issuer_name;
    decltype(&X509_NAME_get_text_by_NID) name_text_by_nid;
    decltype(&X509_get0_notBefore) not_before;
    decltype(&X509_get0_notAfter) not_after;
    decltype(&ASN1_TIME_to_tm) time_to_tm;
    decltype(&X509_verify_cert_error_string) verify_error_string;
    decltype(&BIO_number_read) bio_number_read;
};

// Null with the reason when OpenSSL cannot be found; load libmosquitto first.
const OpenSslApi* openSslApi(QString* error = nullptr);

}  // namespace exam_link
