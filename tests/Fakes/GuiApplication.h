#pragma once

#include <QApplication>
#include <QCoreApplication>

namespace voltari::testing {

// Widget and painting tests need a QApplication (the test runner sets QT_QPA_PLATFORM=offscreen);
// GoogleTest's main makes none. Make it first thing, before any QCoreApplication.
inline QApplication& ensureGuiApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    static int argc = 1;
    static char name[] = "voltari-tests";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

} // namespace voltari::testing
