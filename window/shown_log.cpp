/*
 * Appends stamped lines to one file, opened on first use and kept open; without it the writers do
 * nothing.
 */
#include "shown_log.h"

#include <QByteArray>
#include <chrono>
#include <cstdio>

namespace shown_log {

namespace {

std::FILE* file()
{
    // Initialised once: the variable is read at the first call only, and a failed open leaves the
    // log off.
    static std::FILE* const f = [] {
        const QByteArray path = qgetenv("TALVENOR_SHOWN_LOG");
        return path.isEmpty() ? nullptr : std::fopen(path.constData(), "a");
    }();
    return f;
}

double monotonicMs()
{
    // CLOCK_MONOTONIC on Linux.
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

bool enabled()
{
    return file() != nullptr;
}

void shown(const char* kind, const QString& display)
{
    static QString last;
    std::FILE* f = file();
    // Only the text is compared, not kind: a state with the same display as the last step adds no
    // line.
    if (f == nullptr || display == last)
        return;
    last = display;
    std::fprintf(f, "%.3f %s %s\n", monotonicMs(), kind, display.toLatin1().constData());
    std::fflush(f);
}

void link(bool up)
{
    if (std::FILE* f = file()) {
        std::fprintf(f, "%.3f link %s\n", monotonicMs(), up ? "up" : "down");
        std::fflush(f);
    }
}

}  // namespace shown_log
