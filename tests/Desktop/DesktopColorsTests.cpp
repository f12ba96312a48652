// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/DesktopColors.h"
#include "Fakes/GuiApplication.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace voltari {
namespace {

// Checks how Plasma's colour settings become a QPalette and a panel text colour: first from ini
// text in memory, then from config and data directories, then through a watcher while the file on
// disk is replaced. The dark and light globals are shared inputs whose window colours differ, so a
// stale result can't pass for a new one. The write helper puts them into temporary directories,
// which keeps the user's own settings out of the tests.
const QByteArray kDarkGlobals = "[General]\nColorScheme=BreezeDark\n\n"
                                "[Colors:Window]\nBackgroundNormal=42,46,50\nForegroundNormal=252,252,252\n"
                                "[Colors:Window][Inactive]\nForegroundNormal=1,2,3\n"
                                "[Colors:View]\nBackgroundNormal=27,30,32\nForegroundNormal=252,252,252\n"
                                "ForegroundInactive=161,169,177\nBackgroundAlternate=bad\n"
                                "[Colors:Button]\nBackgroundNormal=49,54,59\n";
const QByteArray kLightGlobals = "[Colors:Window]\nBackgroundNormal=239,240,241\nForegroundNormal=35,38,41\n";

// QSaveFile renames its temporary file over the target on commit, so the path then names a new
// file. A failed ASSERT leaves only this helper; the calling test runs on.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);  // replaced, as Plasma writes its settings
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    ASSERT_TRUE(file.commit());
}

TEST(DesktopColorsTests, ASchemeBecomesThePaletteAQtProgramGetsOnPlasma)
{
    testing::ensureGuiApplication();
    const std::optional<ColorScheme> scheme = parseColorScheme(kDarkGlobals);
    ASSERT_TRUE(scheme);
    // The inactive variant group and the malformed value are not read.
    EXPECT_EQ(scheme->color(QStringLiteral("Window"), QStringLiteral("ForegroundNormal")), QColor(252, 252, 252));
    // A malformed value costs only its own key: the rest of the View group still reaches the
    // palette below.
    EXPECT_FALSE(scheme->color(QStringLiteral("View"), QStringLiteral("BackgroundAlternate")));
    const std::optional<QPalette> palette = paletteFromColorScheme(*scheme);
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->color(QPalette::Window), QColor(42, 46, 50));
    EXPECT_EQ(palette->color(QPalette::WindowText), QColor(252, 252, 252));
    EXPECT_EQ(palette->color(QPalette::Base), QColor(27, 30, 32));
    EXPECT_EQ(palette->color(QPalette::Button), QColor(49, 54, 59));
    EXPECT_EQ(palette->color(QPalette::PlaceholderText), QColor(161, 169, 177));
    EXPECT_NE(palette->color(QPalette::Mid), palette->color(QPalette::Button));  // shades derived

    EXPECT_FALSE(parseColorScheme("[General]\nName=x\n"));
    // View colours alone do parse, which the dereference relies on, but without window colours
    // there is no palette.
    EXPECT_FALSE(paletteFromColorScheme(*parseColorScheme("[Colors:View]\nBackgroundNormal=1,2,3\n")));
}

// Only plasmarc differs between the cases; the light scheme and the breeze-dark style are
// installed each time. A style name that is refused or not found falls back to the scheme's
// 35,38,41, and the window stays 239,240,241 even when the style turns the panel text to
// 200,201,202.
TEST(DesktopColorsTests, ThePanelTakesThePlasmaStylesColoursElseTheSchemes)
{
    struct Case {
        const char* plasmarc;
        QColor panelText;
    };
    const Case cases[] = {
        {nullptr, QColor(35, 38, 41)},                                 // default style: the scheme's window
        {"[Theme]\nname=breeze-dark\n", QColor(200, 201, 202)},          // a dark panel over a light scheme
        {"[Theme]\nname=../../etc\n", QColor(35, 38, 41)},              // not a style name
        {"[Theme]\nname=missing-style\n", QColor(35, 38, 41)},
    };
    for (const Case& test : cases) {
        QTemporaryDir root;
        const QString config = root.filePath(QStringLiteral("config"));
        const QString data = root.filePath(QStringLiteral("data"));
        write(config + QStringLiteral("/kdeglobals"), kLightGlobals);
        if (test.plasmarc) {
            write(config + QStringLiteral("/plasmarc"), test.plasmarc);
        }
        write(data + QStringLiteral("/plasma/desktoptheme/breeze-dark/colors"),
              "[Colors:Window]\nBackgroundNormal=42,46,50\nForegroundNormal=200,201,202\n");
        // The first data directory doesn't exist, so the style is found only if the search goes on
        // to the second.
        const PlasmaColors colors = readPlasmaColors(config, {root.filePath(QStringLiteral("none")), data});
        SCOPED_TRACE(test.plasmarc ? test.plasmarc : "no plasmarc");
        ASSERT_TRUE(colors.palette);
        EXPECT_EQ(colors.palette->color(QPalette::Window), QColor(239, 240, 241));
        EXPECT_EQ(colors.panelText, test.panelText);
    }
    QTemporaryDir empty;
    EXPECT_EQ(readPlasmaColors(empty.path(), {}), PlasmaColors{});
}

TEST(DesktopColorsTests, TheWatcherReportsASchemeReplacedWhileItRuns)
{
    testing::ensureGuiApplication();
    QTemporaryDir root;
    write(root.filePath(QStringLiteral("kdeglobals")), kLightGlobals);
    PlasmaColorWatcher watcher(root.path(), {});
    // Connected before start(). As wait() counts only signals that arrive while it runs, the first
    // report has to come from the event loop after start() has returned.
    QSignalSpy changed(&watcher, &PlasmaColorWatcher::changed);
    watcher.start();
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(watcher.colors()->palette->color(QPalette::Window), QColor(239, 240, 241));

    write(root.filePath(QStringLiteral("kdeglobals")), kDarkGlobals);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(watcher.colors()->palette->color(QPalette::Window), QColor(42, 46, 50));
    // No style directories were given, so the panel text follows the scheme's window text.
    EXPECT_EQ(watcher.colors()->panelText, QColor(252, 252, 252));

    // Back again, twice over: the watch survives the file being replaced.
    write(root.filePath(QStringLiteral("kdeglobals")), kLightGlobals);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(watcher.colors()->palette->color(QPalette::Window), QColor(239, 240, 241));

    EXPECT_TRUE(isPlasmaSession(QStringLiteral("KDE")));
    // One entry of the colon-separated list is enough, in upper or lower case.
    EXPECT_TRUE(isPlasmaSession(QStringLiteral("ubuntu:kde")));
    EXPECT_FALSE(isPlasmaSession(QStringLiteral("GNOME")));
}

} // namespace
} // namespace voltari
