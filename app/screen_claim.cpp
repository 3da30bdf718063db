/*
 * Turns the exam, account and screen into one path, so that starts with the same three values and
 * the same folder meet at one .lock and one .call file. The start that gets the lock keeps it as
 * long as the returned object lives, and hears of changes to the call file through the event loop.
 * A start that does not get it appends to the call file, reports on stderr and returns null.
 */
#include "screen_claim.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDebug>
#include <QFile>
#include <QStandardPaths>
#include <QWidget>
#include <cstdio>
#include <limits>

namespace {

// The exam, account and screen as one file name: any of them may hold
// letters a file name cannot.
QString claimName(const exam_link::LinkOptions& options)
{
    // The newlines keep the fields apart: without them "ab" with "c" and "a" with "bc" would give
    // the same name.
    const QByteArray what = (options.exam + QLatin1Char('\n') + options.user + QLatin1Char('\n') +
                             options.screen).toUtf8();
    return QStringLiteral("talvenor-screen-") +
           QString::fromLatin1(QCryptographicHash::hash(what, QCryptographicHash::Sha256).toHex().left(24));
}

QString folder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace

ScreenClaim::ScreenClaim(const QString& path) : m_lock(path + QStringLiteral(".lock"))
{
    // An exam runs for hours: only a lock whose process is gone is stale.
    m_lock.setStaleLockTime(std::numeric_limits<int>::max());
}

ScreenClaim::~ScreenClaim() = default;

std::unique_ptr<ScreenClaim> ScreenClaim::take(const exam_link::LinkOptions& options)
{
    const QString path = folder() + QLatin1Char('/') + claimName(options);
    QFile call(path + QStringLiteral(".call"));
    std::unique_ptr<ScreenClaim> claim(new ScreenClaim(path));
    if (claim->m_lock.tryLock(0)) {
        // Opening creates the file, which has to exist before the watcher can take its path. A
        // failure costs only the call: the lock is held, so the claim is still returned.
        if (!call.open(QIODevice::WriteOnly | QIODevice::Truncate) || !claim->m_call.addPath(call.fileName()))
            qWarning().noquote() << "exam link: a second start of this screen cannot call this window:"
                                 << call.errorString();
        QObject::connect(&claim->m_call, &QFileSystemWatcher::fileChanged, claim.get(), &ScreenClaim::comeForward);
        return claim;
    }
    const bool asked = call.open(QIODevice::WriteOnly | QIODevice::Append) && call.write("forward\n") > 0;
    call.close();
    std::fprintf(stderr, "%s\n",
                 qPrintable(QStringLiteral("talvenor-countdown: this screen already shows exam %1 (account %2, "
                                           "screen %3) in another window%4; this start ends.")
                                .arg(options.exam, options.user, options.screen,
                                     asked ? QStringLiteral(", asked to come forward") : QString())));
    return nullptr;
}

void ScreenClaim::comeForward()
{
    qWarning().noquote() << "exam link: another start of this screen asked this window to come forward";
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        // Only a minimised window is restored, as showNormal() would take a full-screen one out of
        // full screen.
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
    }
}
