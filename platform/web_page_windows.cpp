#include "web_page.h"

#include <QWidget>

#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

namespace platform {

void openWebPage(QWidget* window, const QUrl& url)
{
    // The shell opens the address with the user's default browser; the
    // window's handle as owner lets the browser come up in front of it.
    const HWND owner = window != nullptr ? reinterpret_cast<HWND>(window->winId()) : nullptr;
    const QString address = url.toString(QUrl::FullyEncoded);
    ShellExecuteW(owner, nullptr, reinterpret_cast<LPCWSTR>(address.utf16()), nullptr, nullptr,
                  SW_SHOWNORMAL);
}

}  // namespace platform
