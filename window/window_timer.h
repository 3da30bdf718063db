#pragma once

// The window's timers behind a small interface, made by the same services as
// the window's clock, so that window tests drive both with one fake time; the
// program's are precise QTimers.

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class WindowTimer {
public:
    virtual ~WindowTimer() = default;
    virtual bool isActive() const = 0;
    // Starts, or starts again, one interval from now.
    virtual void start() = 0;
    // The same with a new interval.
    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual int interval() const = 0;
    // A running timer starts again with the new interval, as a QTimer does.
    virtual void setInterval(int milliseconds) = 0;
};

// Makes a timer named `name` under `owner` (which it must not outlive) that
// calls `timeout` once after each start (`singleShot`) or every interval.
using WindowTimerFactory = std::function<std::unique_ptr<WindowTimer>(
    QObject* owner, const QString& name, bool singleShot, std::function<void()> timeout)>;

// Calls `call` once after `delay`, unless `context` is gone by then.
using CallLater =
    std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> call)>;

std::unique_ptr<WindowTimer> qtWindowTimer(QObject* owner, const QString& name, bool singleShot,
                                           std::function<void()> timeout);
void qtCallLater(std::chrono::milliseconds delay, QObject* context, std::function<void()> call);
