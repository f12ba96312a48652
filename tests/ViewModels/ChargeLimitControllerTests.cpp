// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "ViewModels/ChargeLimitController.h"

#include "Fakes/QtApplication.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace voltari {
namespace {

// A stand-in pkexec that records its arguments and exits with `pkexecStatus` (126: the dialog
// was dismissed), else runs the stand-in helper, which answers as the real one does.
struct FakePrograms {
    explicit FakePrograms(int pkexecStatus, const QString& helperOutput, const QString& helperErrors, int helperStatus)
    {
        testing::ensureQtApplication();
        write(QStringLiteral("pkexec"), QStringLiteral("printf '%s\\n' \"$@\" > '%1/arguments'\n"
                                                       "[ %2 = 0 ] || exit %2\nexec \"$@\"\n")
                                            .arg(directory.path())
                                            .arg(pkexecStatus));
        write(QStringLiteral("helper"),
              QStringLiteral("printf '%1'\nprintf '%2' >&2\nexit %3\n").arg(helperOutput, helperErrors).arg(helperStatus));
    }

    void write(const QString& name, const QString& body)
    {
        QFile file(directory.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + body).toUtf8());
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    ChargeLimitController::Programs programs() const
    {
        return {directory.filePath(QStringLiteral("pkexec")), directory.filePath(QStringLiteral("helper"))};
    }
    QString arguments() const
    {
        QFile file(directory.filePath(QStringLiteral("arguments")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir directory;
};

TEST(ChargeLimitControllerTests, RunsTheHelperThroughPkexecWithoutWaiting)
{
    struct Case {
        const char* name;
        std::optional<std::int64_t> percent;
        int pkexecStatus;
        const char* helperOutput;
        const char* helperErrors;
        int helperStatus;
        const char* arguments;                 // after the helper's path
        std::optional<std::int64_t> kept;
        std::optional<const char*> error;
    };
    const Case cases[] = {
        {"set", 80, 0, "BAT0 end=80 start=75\\nBAT1 end=80\\n", "", 0, "set\n--end\n80\n", 80, std::nullopt},
        // The firmware rounds to what it takes: that is what is reported.
        {"rounded by the firmware", 85, 0, "BAT0 end=80 start=75\\n", "", 0, "set\n--end\n85\n", 80, std::nullopt},
        {"off", std::nullopt, 0, "BAT0 end=100 start=0\\n", "", 0, "off\n", 100, std::nullopt},
        {"100 is off", 100, 0, "BAT0 end=100\\n", "", 0, "off\n", 100, std::nullopt},
        {"dismissed", 80, 126, "", "", 0, "set\n--end\n80\n", std::nullopt,
         "The charge limit was not changed: permission was not given"},
        {"refused by the firmware", 60, 0, "BAT0 end=100 start=0\\n",
         "voltari-charge-limit: BAT0: the firmware refused charge_control_end_threshold = 60 (Invalid argument)\\n", 4,
         "set\n--end\n60\n", 100, "BAT0: the firmware refused charge_control_end_threshold = 60 (Invalid argument)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrograms fakes(c.pkexecStatus, QString::fromUtf8(c.helperOutput), QString::fromUtf8(c.helperErrors),
                           c.helperStatus);
        ChargeLimitController controller(fakes.programs());
        QSignalSpy finished(&controller, &ChargeLimitController::finished);
        controller.setLimit(c.percent);
        // Returned before the helper ran; a second request meanwhile is dropped.
        EXPECT_TRUE(controller.isChanging());
        controller.setLimit(42);
        ASSERT_TRUE(finished.wait(10'000));
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(controller.isChanging());
        EXPECT_EQ(fakes.arguments().toStdString(), fakes.programs().helper.toStdString() + "\n" + c.arguments);
        EXPECT_EQ(controller.keptLimit(), c.kept);
        EXPECT_EQ(controller.error().has_value(), c.error.has_value());
        if (c.error && controller.error()) {
            EXPECT_EQ(controller.error()->toStdString(), *c.error);
        }
    }

    // No pkexec at all.
    ChargeLimitController missing({QStringLiteral("/nonexistent/pkexec"), QStringLiteral("/nonexistent/helper")});
    QSignalSpy finished(&missing, &ChargeLimitController::finished);
    missing.setLimit(80);
    ASSERT_TRUE(finished.count() == 1 || finished.wait(10'000));
    ASSERT_TRUE(missing.error().has_value());
    EXPECT_EQ(missing.error()->toStdString(), "Cannot ask for permission: pkexec is not installed");
}

} // namespace
} // namespace voltari
