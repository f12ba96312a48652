// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/GtkTheme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace voltari {
namespace {

// A themes folder holding `files` ("Greybird/gtk-3.0/gtk.css").
QString themesWith(const QTemporaryDir& root, const QStringList& files)
{
    for (const QString& file : files) {
        const QString path = root.filePath(file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile css(path);
        EXPECT_TRUE(css.open(QIODevice::WriteOnly));
    }
    return root.path();
}

TEST(GtkTheme, TheThemeGtkLoadsWithItsFallbacks)
{
    QTemporaryDir root;
    const QStringList dirs{QStringLiteral("/nonexistent/themes"),
                           themesWith(root, {"Greybird/gtk-3.0/gtk.css", "Greybird-dark/gtk-3.0/gtk.css",
                                             "Arc/gtk-3.20/gtk.css", "Arc/gtk-3.20/gtk-dark.css",
                                             "Raleigh/gtk-2.0/gtkrc"})};
    struct Case {
        GtkThemeRequest request;
        LoadedGtkTheme loaded;
    };
    const Case cases[] = {
        // Debian 12's stock xsettings name "Xfce": GTK 3 has none, and loads Adwaita's light
        // theme whatever the dark mode asks.
        {{"Xfce", true}, {"Adwaita", false}},
        {{"Xfce", false}, {"Adwaita", false}},
        {{"Raleigh", true}, {"Adwaita", false}},  // a GTK 2 theme only
        {{"", true}, {"Adwaita", false}},
        // The built-in themes, Adwaita with its dark variant.
        {{"Adwaita", true}, {"Adwaita", true}},
        {{"Adwaita", false}, {"Adwaita", false}},
        {{"HighContrast", true}, {"HighContrast", false}},
        {{"HighContrastInverse", false}, {"HighContrastInverse", true}},
        // Installed themes: a dark variant where the theme has one, else the theme itself;
        // a dark theme by name.
        {{"Arc", true}, {"Arc", true}},
        {{"Arc", false}, {"Arc", false}},
        {{"Greybird", true}, {"Greybird", false}},
        {{"Greybird-dark", false}, {"Greybird-dark", true}},
        // Not installed here (gnome-themes-extra ships it): Adwaita's light one.
        {{"Adwaita-dark", false}, {"Adwaita", false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loadedGtkTheme(c.request, dirs), c.loaded)
            << c.request.name.toStdString() << (c.request.prefersDark ? " dark" : "");
    }
}

TEST(GtkTheme, TheEnvironmentAndTheSettingsFile)
{
    EXPECT_EQ(gtkThemeFromEnvironment(""), std::nullopt);
    EXPECT_EQ(gtkThemeFromEnvironment("Adwaita:dark"), (GtkThemeRequest{"Adwaita", true}));
    EXPECT_EQ(gtkThemeFromEnvironment("Adwaita-dark"), (GtkThemeRequest{"Adwaita-dark", false}));
    EXPECT_EQ(gtkThemeFromEnvironment("Arc:light"), (GtkThemeRequest{"Arc", false}));

    EXPECT_EQ(parseGtkSettingsFile("[Settings]\ngtk-theme-name = Arc\ngtk-application-prefer-dark-theme=1\n"),
              (GtkSettingsFile{"Arc", true}));
    EXPECT_EQ(parseGtkSettingsFile("[Settings]\ngtk-theme-name=\"Greybird\"\ngtk-application-prefer-dark-theme=false\n"),
              (GtkSettingsFile{"Greybird", false}));
    // Keys of another group, comments and a missing value count for nothing.
    EXPECT_EQ(parseGtkSettingsFile("[Other]\ngtk-theme-name=Arc\n[Settings]\n# gtk-theme-name=Arc\ngtk-theme-name=\n"),
              (GtkSettingsFile{}));
}

} // namespace
} // namespace voltari
