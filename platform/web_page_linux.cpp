#include "web_page.h"

#include <QDesktopServices>

namespace platform {

void openWebPage(QWidget* window, const QUrl& url)
{
    // Qt hands the address to the desktop's opener (xdg-open and the like) as a
    // detached process, so a slow or missing browser never holds the window.
    Q_UNUSED(window);
    QDesktopServices::openUrl(url);
}

}  // namespace platform
