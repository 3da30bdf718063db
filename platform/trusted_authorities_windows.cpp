#include "trusted_authorities.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <windows.h>
#include <wincrypt.h>

namespace platform {

namespace {

void appendPem(QByteArray& pem, const BYTE* der, DWORD size)
{
    const QByteArray base64 =
        QByteArray::fromRawData(reinterpret_cast<const char*>(der), static_cast<qsizetype>(size)).toBase64();
    pem += "-----BEGIN CERTIFICATE-----\n";
    for (qsizetype at = 0; at < base64.size(); at += 64)
        pem += base64.mid(at, 64) + '\n';
    pem += "-----END CERTIFICATE-----\n";
}

}  // namespace

TrustedAuthorities systemTrustedAuthorities()
{
    // The current user's view of the trusted roots: the machine's, the
    // domain's (group policy) and the user's own.
    HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
    if (!store)
        return {QString(), QString(),
                QCoreApplication::translate("trusted authorities", "Windows' store of trusted roots cannot be opened")};
    // The certificates Windows distrusts (its "Untrusted Certificates"), which
    // win over the roots: a root found there is left out. Without that store,
    // nothing is left out.
    HCERTSTORE disallowed = CertOpenSystemStoreW(0, L"Disallowed");
    const auto distrusted = [disallowed](PCCERT_CONTEXT cert) {
        if (!disallowed)
            return false;
        PCCERT_CONTEXT found = CertFindCertificateInStore(disallowed, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                          CERT_FIND_EXISTING, cert, nullptr);
        if (!found)
            return false;
        CertFreeCertificateContext(found);
        return true;
    };
    QByteArray pem;
    int count = 0;
    for (PCCERT_CONTEXT cert = CertEnumCertificatesInStore(store, nullptr); cert;
         cert = CertEnumCertificatesInStore(store, cert)) {
        if ((cert->dwCertEncodingType & X509_ASN_ENCODING) && !distrusted(cert)) {
            appendPem(pem, cert->pbCertEncoded, cert->cbCertEncoded);
            ++count;
        }
    }
    if (disallowed)
        CertCloseStore(disallowed, 0);
    CertCloseStore(store, 0);

    // Written anew for each connection: a root added or removed by the
    // school's IT counts from the next start. Beside the exam settings, in
    // %LOCALAPPDATA%\talvenor-countdown.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/talvenor-countdown");
    const QString path = QDir(folder).filePath(QStringLiteral("trusted-roots.pem"));
    QSaveFile file(path);
    if (count == 0)
        return {QString(), QString(),
                QCoreApplication::translate("trusted authorities", "Windows' store of trusted roots is empty")};
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(pem) != pem.size() ||
        !file.commit())
        return {QString(), QString(),
                QCoreApplication::translate("trusted authorities", "Windows' trusted roots cannot be written to %1")
                    .arg(QDir::toNativeSeparators(path))};
    return {path, QString(), QString()};
}

}  // namespace platform
