#pragma once

// One window per exam, account and screen on a computer: a shortcut
// double-clicked, or the log-on start and a manual one, would otherwise run
// two windows that share a status on the broker and fight over it. The first
// start holds a lock file in the user's runtime folder and watches a call
// file beside it; a second start finds the lock held, writes to the call
// file (the first comes forward), says so and ends with alreadyShownStatus.
// A window that crashed leaves a lock whose process is gone, which the next
// start takes. Qt Core's file watcher, so a single timer loads nothing more.

#include <QFileSystemWatcher>
#include <QLockFile>
#include <QObject>
#include <memory>

#include "link_options.h"

class ScreenClaim : public QObject {
    Q_OBJECT
public:
    static constexpr int alreadyShownStatus = 3;

    // The claim, or none when another window holds it; that window has been
    // asked to come forward and a line on stderr says so.
    static std::unique_ptr<ScreenClaim> take(const exam_link::LinkOptions& options);
    ~ScreenClaim() override;

private:
    explicit ScreenClaim(const QString& path);
    void comeForward();

    QLockFile m_lock;
    QFileSystemWatcher m_call;
};
