#include "web_page.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>
#else
#include <QDesktopServices>
#endif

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

void openWebPage(QWidget* window, const QUrl& url)
{
#ifdef Q_OS_WIN
    const HWND owner = window != nullptr ? reinterpret_cast<HWND>(window->winId()) : nullptr;
    const QString address = url.toString(QUrl::FullyEncoded);
    ShellExecuteW(owner, nullptr, reinterpret_cast<LPCWSTR>(address.utf16()), nullptr, nullptr,
                  SW_SHOWNORMAL);
#else
    // Qt hands the address to the desktop's opener (xdg-open and the like) as a
    // detached process, so a slow or missing browser never holds the window.
    Q_UNUSED(window);
    QDesktopServices::openUrl(url);
#endif
}

}  // namespace platform
