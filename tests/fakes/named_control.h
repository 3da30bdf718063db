#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <QtGlobal>

// A control of the window by its object name, for the window tests. A name
// the layout lacks is a broken test, not a failed check: it ends the program.
template <typename T = QWidget>
T* namedControl(const QObject& window, const char* name)
{
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr)
        qFatal("no control named %s", name);
    return control;
}
