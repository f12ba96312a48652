// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/WaybarStyle.h"
#include "Fakes/GuiApplication.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace voltari {
namespace {

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);  // replaced, as editors do
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    ASSERT_TRUE(file.commit());
}

TEST(WaybarStyle, TheTraysBackgroundAsTheStylesheetPaintsIt)
{
    struct Case {
        const char* css;
        std::optional<QColor> tray;
    };
    const Case cases[] = {
        // waybar 0.9's stock style.css, in part: the tray's own colour wins over the bar's.
        {"* { font-size: 13px; }\n"
         "window#waybar { background-color: rgba(43, 48, 59, 0.5); color: #ffffff; }\n"
         "#clock, #battery,\n#tray, #mode { padding: 0 10px; color: #ffffff; }\n"
         "/* #tray { background-color: #ff0000; } */\n"
         "#tray { background-color: #2980b9; }\n#tray > .passive { -gtk-icon-effect: dim; }\n"
         "#tray > .needs-attention { background-color: #eb4d4b; }\n",
         QColor(0x29, 0x80, 0xb9)},
        // No colour of the tray's own: the bar's, its alpha aside (the wallpaper is unknown).
        {"window#waybar { background: rgba(255, 255, 255, 0.8); }", QColor(255, 255, 255)},
        {"window#waybar { background: #1e1e2e url('x.png'); } #tray { background: transparent; }", QColor(0x1e, 0x1e, 0x2e)},
        // A translucent tray over the bar.
        {"window#waybar { background-color: #000000; } #tray { background-color: rgba(255, 255, 255, 0.5); }",
         QColor(128, 128, 128)},
        // @define-color, alpha(), names and the later rule.
        {"@import url('colors.css');\n@define-color base #eff1f5;\n@define-color bar @base;\n"
         "window#waybar { background-color: alpha(@bar, 0.9); }\n",
         QColor(0xef, 0xf1, 0xf5)},
        {"window#waybar #tray { background-color: white; } #tray { background-color: navy; }", QColor(0, 0, 128)},
        // State classes of the bar or tray are not its usual colour; what cannot be read, neither.
        {"window#waybar.hidden { background-color: #ffffff; } #tray.empty { background: #ffffff; }", std::nullopt},
        {"window#waybar { background-color: shade(@theme_bg_color, 0.9); }", std::nullopt},
        {"", std::nullopt},
        {"#tray { background-color: #2980b9", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QColor> tray = waybarTrayBackground(c.css);
        ASSERT_EQ(tray.has_value(), c.tray.has_value()) << c.css;
        if (tray) {
            EXPECT_EQ(tray->name(), c.tray->name()) << c.css;
            EXPECT_EQ(tray->alpha(), 255) << c.css;
        }
    }
}

TEST(WaybarStyle, TheSheetWaybarLoadsFollowedWhileWaybarHostsTheTray)
{
    testing::ensureGuiApplication();
    QTemporaryDir root;
    const QString configHome = root.filePath(QStringLiteral("config"));
    const QString home = root.filePath(QStringLiteral("home"));
    const QString system = root.filePath(QStringLiteral("etc"));
    QDir().mkpath(configHome);  // ~/.config, without waybar's folder
    write(system + QLatin1String("/waybar/style.css"), "#tray { background-color: #2980b9; }");
    write(home + QLatin1String("/waybar/style.css"), "@import url(\"colours.css\");\n#tray { background-color: @tray; }");
    write(home + QLatin1String("/waybar/colours.css"), "@define-color tray #111111;");
    EXPECT_EQ(waybarStylePath(configHome, home, {system}), home + QLatin1String("/waybar/style.css"));
    write(root.filePath(QStringLiteral("proc/41/comm")), "waybar\n");
    write(root.filePath(QStringLiteral("proc/42/comm")), "swaybar\n");

    WaybarStyleWatcher watcher(configHome, home, {system}, root.filePath(QStringLiteral("proc")));
    QSignalSpy changed(&watcher, &WaybarStyleWatcher::changed);
    watcher.start();
    watcher.setTrayHostPid(41);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(watcher.trayBackground(), QColor(0x11, 0x11, 0x11));
    // The user's own sheet, made while it runs, wins; an edit is seen.
    write(configHome + QLatin1String("/waybar/style.css"), "#tray { background-color: #eeeeee; }");
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(watcher.trayBackground(), QColor(0xee, 0xee, 0xee));
    write(configHome + QLatin1String("/waybar/style.css"), "#tray { background-color: #222222; }");
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(watcher.trayBackground(), QColor(0x22, 0x22, 0x22));
    // swaybar's tray is its bar's colour, whatever waybar's files say; so is no host at all.
    watcher.setTrayHostPid(42);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_FALSE(watcher.trayBackground());
    watcher.setTrayHostPid(41);
    ASSERT_TRUE(changed.wait(5000));
    watcher.setTrayHostPid(std::nullopt);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_FALSE(watcher.trayBackground());
}

} // namespace
} // namespace voltari
