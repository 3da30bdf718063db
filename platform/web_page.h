#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace platform {

// The maker's host as the build configured it, shown in the window's strip.
QString makerHost();

// The maker's page, http://<host>/.
QUrl makerPageUrl();

// Asks the system to open the page in the default browser and returns at once.
// Whether that works is not examined and nothing is shown if it fails. On
// Windows the request goes out with the window's handle, so that the browser
// comes up in front of it.
void openWebPage(QWidget* window, const QUrl& url);

}  // namespace platform
