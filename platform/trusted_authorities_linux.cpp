/*
 * Names the hashed certificate folder without checking that it exists.
 */
#include "trusted_authorities.h"

namespace platform {

TrustedAuthorities systemTrustedAuthorities()
{
    return {QString(), QStringLiteral("/etc/ssl/certs"), QString()};
}

}  // namespace platform
