#pragma once

#include <QProcessEnvironment>

namespace tovin::test {

// This process's environment without any display, for a program that must run as it does on a
// machine without a desktop (over SSH, in a CI job).
inline QProcessEnvironment environmentWithoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

} // namespace tovin::test
