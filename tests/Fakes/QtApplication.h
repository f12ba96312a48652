#pragma once

#include <QCoreApplication>

namespace voltari::testing {

// Queued calls and QSignalSpy::wait need a QCoreApplication; GoogleTest's main makes none.
inline QCoreApplication& ensureQtApplication()
{
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        return *existing;
    }
    static int argc = 1;
    static char name[] = "voltari-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

} // namespace voltari::testing
