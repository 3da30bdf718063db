#pragma once

#include <QString>

namespace platform {

// The certificate authorities the system trusts, in a form OpenSSL reads:
// on Linux the folder of hashed certificates that Debian's ca-certificates
// keeps; on Windows one PEM file written from Windows' own store of trusted
// roots (the one its browsers use), less the certificates in its store of
// distrusted ones, since OpenSSL cannot read those stores.
// `problem` says why there is neither.
struct TrustedAuthorities {
    QString file;
    QString folder;
    QString problem;
};

TrustedAuthorities systemTrustedAuthorities();

}  // namespace platform
