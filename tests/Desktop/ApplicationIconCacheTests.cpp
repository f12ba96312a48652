// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/ApplicationIconCache.h"

#include "Fakes/GuiApplication.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace voltari {
namespace {

IconRef named(const QString& source)
{
    return std::make_shared<const Icon>(Icon{source.toStdString()});
}

TEST(ApplicationIconCacheTests, ThemeNamesPathsAndLegacyFileNames)
{
    testing::ensureGuiApplication();
    QTemporaryDir root;
    // A theme of our own, so that the test does not depend on the machine's icons.
    const QString theme = root.filePath(QStringLiteral("icons/voltari-test"));
    ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/32x32/apps")));
    {
        QFile index(theme + QStringLiteral("/index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=voltari-test\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
    }
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(theme + QStringLiteral("/32x32/apps/org.example.Editor.png")));
    const QString file = root.filePath(QStringLiteral("standalone.png"));
    ASSERT_TRUE(image.save(file));

    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({root.filePath(QStringLiteral("icons"))});
    QIcon::setThemeName(QStringLiteral("voltari-test"));

    ApplicationIconCache cache;
    EXPECT_FALSE(cache.icon(named(QStringLiteral("org.example.Editor"))).isNull());
    EXPECT_FALSE(cache.icon(named(QStringLiteral("org.example.Editor.png"))).isNull());  // legacy form
    EXPECT_FALSE(cache.icon(named(file)).isNull());
    EXPECT_TRUE(cache.icon(named(QStringLiteral("no-such-icon"))).isNull());
    EXPECT_TRUE(cache.icon(named(root.filePath(QStringLiteral("missing.png")))).isNull());
    EXPECT_TRUE(cache.icon(nullptr).isNull());
    EXPECT_EQ(cache.lookups(), 5u);

    // Asked again, for another process of the same application: the same icon, no new lookup.
    const qint64 first = cache.icon(named(QStringLiteral("org.example.Editor"))).cacheKey();
    EXPECT_EQ(cache.icon(named(QStringLiteral("org.example.Editor"))).cacheKey(), first);
    EXPECT_EQ(cache.lookups(), 5u);

    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);
}

} // namespace
} // namespace voltari
