// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/ApplicationIconCache.h"
#include "Desktop/IconThemeLookup.h"
#include "Views/Dashboard/ApplicationEnergyList.h"

#include "Fakes/ChildTemporaryDirectories.h"
#include "Fakes/GuiApplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace voltari {
namespace {

IconRef named(const QString& source)
{
    return std::make_shared<const Icon>(Icon{source.toStdString()});
}

// Icon directories of our own, so that the tests do not depend on the machine's icons: a theme
// "voltari-test" inheriting hicolor, whose index is in one search directory and some of whose
// files are in another, as ~/.local/share/icons and /usr/share/icons share hicolor. Both FIFO
// cases of the users' reports are there: hicolor/48x48/apps/fifo-app.png, and a name reaching
// a FIFO by "../".
class IconDirectories {
public:
    IconDirectories()
    {
        testing::ensureGuiApplication();
        const QString theme = path("system/voltari-test");
        const QString hicolor = path("system/hicolor");
        for (const QString& directory : {theme + "/32x32/apps", theme + "/8x8/apps", hicolor + "/24x24/apps",
                                         hicolor + "/scalable/apps", path("local/hicolor/48x48/apps"),
                                         path("pixmaps")}) {
            EXPECT_TRUE(QDir().mkpath(directory));
        }
        write(theme + "/index.theme",
              "[Icon Theme]\nName=voltari-test\nInherits=hicolor\nDirectories=8x8/apps,32x32/apps\n\n"
              "[8x8/apps]\nSize=8\nType=Fixed\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
        write(hicolor + "/index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=24x24/apps,48x48/apps,scalable/apps\n\n"
              "[24x24/apps]\nSize=24\nType=Threshold\n\n[48x48/apps]\nSize=48\nType=Threshold\n\n"
              "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        image(32, 32, theme + "/32x32/apps/org.example.Editor.png");
        image(8, 8, theme + "/8x8/apps/org.example.Editor.png");
        image(24, 24, hicolor + "/24x24/apps/org.example.Inherited.png");
        write(hicolor + "/scalable/apps/org.example.Vector.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10'/></svg>");
        image(64, 32, path("standalone.png"));
        image(20, 20, path("pixmaps/legacy-tool.xpm"));
        write(path("not-an-image.png"), "text");
        fifo(path("local/hicolor/48x48/apps/fifo-app.png"));
        fifo(path("fifo.png"));
        m_searchPaths = QIcon::themeSearchPaths();
        m_fallbackPaths = QIcon::fallbackSearchPaths();
        m_themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths({path("local"), path("system")});
        QIcon::setFallbackSearchPaths({path("pixmaps")});
        QIcon::setThemeName(QStringLiteral("voltari-test"));
    }
    ~IconDirectories()
    {
        QIcon::setThemeSearchPaths(m_searchPaths);
        QIcon::setFallbackSearchPaths(m_fallbackPaths);
        QIcon::setThemeName(m_themeName);
    }

    QString path(const char* relative) const { return m_root.filePath(QString::fromUtf8(relative)); }
    std::string file(const char* relative) const { return path(relative).toStdString(); }
    IconSearchPaths searchPaths() const
    {
        return {"voltari-test", {path("local").toStdString(), path("system").toStdString()},
                {path("pixmaps").toStdString()}};
    }

private:
    static void write(const QString& file, const QByteArray& contents)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }
    static void image(int width, int height, const QString& file)
    {
        QImage picture(width, height, QImage::Format_ARGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(file, file.endsWith(QLatin1String(".xpm")) ? "XPM" : "PNG"));
    }
    static void fifo(const QString& file) { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0); }

    QTemporaryDir m_root;
    QStringList m_searchPaths;
    QStringList m_fallbackPaths;
    QString m_themeName;
};

TEST(IconThemeLookupTests, NamesResolveToTheNearestRegularFileAndNothingElse)
{
    const IconDirectories icons;
    const IconSearchPaths paths = icons.searchPaths();
    const struct {
        std::string source;
        std::optional<std::string> expected;
    } cases[] = {
        {"org.example.Editor", icons.file("system/voltari-test/32x32/apps/org.example.Editor.png")},  // 32 nearer 24 than 8
        {"org.example.Editor.png", icons.file("system/voltari-test/32x32/apps/org.example.Editor.png")},
        {"org.example.Inherited", icons.file("system/hicolor/24x24/apps/org.example.Inherited.png")},
        {"org.example.Vector", icons.file("system/hicolor/scalable/apps/org.example.Vector.svg")},
        {"legacy-tool", icons.file("pixmaps/legacy-tool.xpm")},
        {"legacy-tool.xpm", icons.file("pixmaps/legacy-tool.xpm")},
        {icons.file("standalone.png"), icons.file("standalone.png")},
        {"no-such-icon", std::nullopt},
        {"fifo-app", std::nullopt},
        {"fifo-app.png", std::nullopt},
        {icons.file("fifo.png"), std::nullopt},
        {"../../local/hicolor/48x48/apps/fifo-app", std::nullopt},
        {"apps/org.example.Editor", std::nullopt},
        {icons.file("system"), std::nullopt},  // a directory
        {"", std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.source);
        const auto found = resolveIconFile(entry.source, paths, 24);
        EXPECT_EQ(found, entry.expected);
    }
}

TEST(ApplicationIconCacheTests, IconsLoadOffTheUIThreadOnceEachAndFallBackToNone)
{
    const IconDirectories directories;
    ApplicationIconCache cache;
    const struct {
        QString source;
        bool loads;
    } cases[] = {
        {QStringLiteral("org.example.Editor"), true},
        {QStringLiteral("org.example.Editor.png"), true},  // legacy form
        {QStringLiteral("org.example.Vector"), true},
        {directories.path("standalone.png"), true},
        {QStringLiteral("no-such-icon"), false},
        {directories.path("missing.png"), false},
        {directories.path("not-an-image.png"), false},
        {QStringLiteral("fifo-app"), false},
        {QStringLiteral("fifo-app.png"), false},
        {QStringLiteral("../../local/hicolor/48x48/apps/fifo-app"), false},
        {directories.path("fifo.png"), false},
    };
    for (const auto& entry : cases) {
        EXPECT_TRUE(cache.icon(named(entry.source)).isNull());  // not loaded yet: the symbol for now
    }
    EXPECT_TRUE(cache.icon(nullptr).isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.pending() == 0; }, 5000));
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.source.toStdString());
        const QIcon icon = cache.icon(named(entry.source));
        EXPECT_EQ(!icon.isNull(), entry.loads);
        if (entry.loads) {
            // Scaled to fit 24 and 48 pixels, aspect kept (64 x 32 becomes 24 x 12 and 48 x 24).
            const QList<QSize> sizes = icon.availableSizes();
            ASSERT_EQ(sizes.size(), 2);
            EXPECT_EQ(std::max(sizes[0].width(), sizes[0].height()), 24);
            EXPECT_EQ(std::max(sizes[1].width(), sizes[1].height()), 48);
        }
    }
    EXPECT_EQ(cache.icon(named(directories.path("standalone.png"))).availableSizes().front(), QSize(24, 12));

    // Asked again, for another process of the same application: the same icon, no new lookup.
    const qint64 first = cache.icon(named(QStringLiteral("org.example.Editor"))).cacheKey();
    EXPECT_EQ(cache.icon(named(QStringLiteral("org.example.Editor"))).cacheKey(), first);
    EXPECT_EQ(cache.lookups(), std::size(cases));
    EXPECT_EQ(cache.pending(), 0u);
}

// The dashboard's application list painting rows whose icons are FIFOs: opening one from the
// UI thread would block it for good. Run in a child with an alarm, so that a hang fails.
TEST(ApplicationIconCacheDeathTest, FifoIconsNeverBlockTheListThatPaintsThem)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const testing::ChildTemporaryDirectories temporary;
    EXPECT_EXIT(
        {
            ::alarm(10);
            const IconDirectories directories;
            ApplicationIconCache icons;
            ApplicationEnergyList list(icons);
            list.setFixedWidth(348);
            list.show();
            list.setApplications({
                AppEnergy{"a", "Theme FIFO", 3, named(QStringLiteral("fifo-app"))},
                AppEnergy{"b", "Legacy FIFO", 2, named(QStringLiteral("fifo-app.png"))},
                AppEnergy{"c", "Relative FIFO", 1, named(QStringLiteral("../../local/hicolor/48x48/apps/fifo-app"))},
                AppEnergy{"d", "Editor", 0.5, named(QStringLiteral("org.example.Editor"))},
            });
            // Paints and turns the loop for a second, noting the longest the loop went unanswered.
            QElapsedTimer clock;
            clock.start();
            qint64 longest = 0;
            qint64 last = 0;
            while (clock.elapsed() < 1000) {
                (void)list.grab();
                QTest::qWait(10);
                longest = std::max(longest, clock.elapsed() - last);
                last = clock.elapsed();
            }
            std::fprintf(stderr, "longest wait of the UI loop: %lld ms\n", static_cast<long long>(longest));
            const auto rows = list.rows();
            const bool shown = rows.size() == 4 && !rows[0]->iconView()->hasIcon() && !rows[1]->iconView()->hasIcon()
                && !rows[2]->iconView()->hasIcon() && rows[3]->iconView()->hasIcon();
            // _exit: the fonts the paint loaded stay allocated, which LeakSanitizer would report at exit().
            ::_exit(shown && icons.pending() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "longest wait of the UI loop");
}

} // namespace
} // namespace voltari
