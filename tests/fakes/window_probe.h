#pragma once

// Reading the window in the window tests: its controls by name, the clock and
// the buttons as a teacher sees them.

#include <QObject>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include "text_label.h"

// A control of the window by its object name. A name the layout lacks is a
// broken test, not a failed check: it ends the program.
template <typename T = QWidget>
T* namedControl(const QObject& window, const char* name)
{
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr)
        qFatal("no control named %s", name);
    return control;
}

// "HH:MM SS" as the six digit labels show it.
inline QString clockShown(const QObject& window)
{
    const auto t = [&window](const char* n) { return namedControl<TextLabel>(window, n)->text(); };
    return t("hour0") + t("hour1") + ':' + t("minute0") + t("minute1") + ' ' + t("second0") +
           t("second1");
}

// START, PAUSE, RESET: '+' enabled, '-' disabled; then the pause button's caption.
inline QString buttonStates(const QObject& window)
{
    QString out;
    for (const char* n : {"btnStart", "btnPause", "btnReset"})
        out += namedControl<QPushButton>(window, n)->isEnabled() ? '+' : '-';
    return out + ' ' + namedControl<QPushButton>(window, "btnPause")->text();
}
