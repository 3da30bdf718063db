/*
 * Builds the maker's page address around the host name compiled in as TALVENOR_WEB_HOST.
 */
#include "web_page.h"

namespace platform {

QString makerHost()
{
    return QStringLiteral(TALVENOR_WEB_HOST);
}

QUrl makerPageUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(makerHost());
    url.setPath(QStringLiteral("/"));
    return url;
}

}  // namespace platform
