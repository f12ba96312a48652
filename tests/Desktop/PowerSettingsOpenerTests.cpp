// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/PowerSettingsOpener.h"

#include "Fakes/GuiApplication.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace voltari {
namespace {

// Checks which power settings program is chosen for a desktop, and how it is launched. The first
// test hands powerSettingsCommand a lookup built from a set of installed names, so the result does
// not depend on the machine. The second puts a script on a replaced PATH, calls the real opener
// and reads back the arguments the script recorded.
TEST(PowerSettingsOpenerTests, TheDesktopsOwnPowerPageWhereOneIsInstalled)
{
    struct Case {
        const char* currentDesktops;
        std::set<QString> installed;
        std::optional<LaunchCommand> expected;
    };
    const QString gnome = QStringLiteral("gnome-control-center");
    const QString plasma6 = QStringLiteral("systemsettings");
    const QString plasma5 = QStringLiteral("systemsettings5");
    const QString xfce = QStringLiteral("xfce4-power-manager-settings");
    const auto at = [](const QString& program, QStringList arguments = {}) {
        return LaunchCommand{QStringLiteral("/usr/bin/") + program, std::move(arguments)};
    };
    const Case cases[] = {
        {"GNOME", {gnome}, at(gnome, {QStringLiteral("power")})},
        {"ubuntu:GNOME", {gnome}, at(gnome, {QStringLiteral("power")})},
        {"gnome", {gnome}, at(gnome, {QStringLiteral("power")})},
        {"KDE", {plasma6, plasma5}, at(plasma6, {QStringLiteral("kcm_powerdevilprofilesconfig")})},
        {"KDE", {plasma5}, at(plasma5, {QStringLiteral("powerdevilprofilesconfig")})},
        {"XFCE", {xfce, gnome}, at(xfce)},
        {"X-Cinnamon", {QStringLiteral("cinnamon-settings")}, at(QStringLiteral("cinnamon-settings"), {QStringLiteral("power")})},
        {"Budgie:GNOME", {gnome}, at(gnome, {QStringLiteral("power")})},  // the first desktop with a page
        {"GNOME", {}, std::nullopt},  // its settings are not installed
        {"sway", {gnome}, std::nullopt},
        {"", {gnome}, std::nullopt},
    };
    for (const Case& c : cases) {
        // An installed name gives a path under /usr/bin, any other a null QString. With only
        // systemsettings5 in the set, the KDE row expects that program and the module name without
        // the kcm_ prefix.
        const auto find = [&](const QString& name) {
            return c.installed.count(name) != 0 ? QStringLiteral("/usr/bin/") + name : QString();
        };
        EXPECT_EQ(powerSettingsCommand(QString::fromLatin1(c.currentDesktops), find), c.expected) << c.currentDesktops;
    }
}

TEST(PowerSettingsOpenerTests, StartsTheProgramDetachedWithItsFixedArgumentsWhereThereIsOne)
{
    testing::ensureGuiApplication();
    QTemporaryDir directory;
    const QString record = directory.filePath(QStringLiteral("started"));
    const QString program = directory.filePath(QStringLiteral("gnome-control-center"));
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\n").arg(record).toUtf8());
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("PATH", directory.path().toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    DesktopPowerSettingsOpener opener;
    EXPECT_TRUE(opener.isAvailable());
    opener.openPowerSettings();
    // A desktop without a page of its own: nothing to offer.
    qputenv("XDG_CURRENT_DESKTOP", "sway");
    EXPECT_FALSE(opener.isAvailable());
    qputenv("PATH", path);
    qputenv("XDG_CURRENT_DESKTOP", desktop);

    QFile started(record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.exists() && started.size() > 0; }, 5000));
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll().toStdString(), "power|");
}

} // namespace
} // namespace voltari
