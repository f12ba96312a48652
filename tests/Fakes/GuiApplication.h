// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace voltari::testing {

// Widget and painting tests need a QApplication (the test runner sets QT_QPA_PLATFORM=offscreen);
// GoogleTest's main makes none. Make it first thing, before any QCoreApplication.
inline QApplication& ensureGuiApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    // Run by hand (not through ctest), a test program still draws off screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "voltari-tests";
    static char* argv[] = {name, nullptr};
    // Ended after the last test, while Qt's own globals still live: as a static it would be
    // destroyed after those made later (the input devices a click or a shown window creates),
    // and its teardown would then crash at exit.
    class Ending final : public ::testing::Environment {
    public:
        explicit Ending(QApplication* application) : m_application(application) {}
        void TearDown() override { delete m_application; }

    private:
        QApplication* m_application;
    };
    auto* application = new QApplication(argc, argv);
    ::testing::AddGlobalTestEnvironment(new Ending(application));
    return *application;
}

} // namespace voltari::testing
