// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/PreferenceStore.h"
#include "Desktop/TextStyles.h"
#include "Desktop/UserLocale.h"
#include "Fakes/GuiApplication.h"
#include "Views/MenuBar/MenuBarLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>

namespace voltari {
namespace {

// Checks the battery label as text, as a rendered image and as a live widget. This helper builds
// the input from a level, optional watts and power flags, and the constants below choose which
// parts appear; most cases pair the two in a fresh MenuBarLabel and compare its answer. Image
// checks go through rendered(), which also locates the first text pixel, and the widget test
// drives the same label through a preference store. The locale is process-wide state: applying
// German alters the labels built afterwards, so tests that switch it must switch it back.
BatterySnapshot snapshot(std::int64_t level, std::optional<double> systemWatts, bool connected = false,
                         std::optional<double> batteryPowerWatts = std::nullopt, bool charging = false)
{
    BatterySnapshot value;
    value.level = level;
    value.systemWatts = systemWatts;
    value.isConnectedToPower = connected;
    value.batteryPowerWatts = batteryPowerWatts;
    value.isCharging = charging;
    return value;
}

// The flags are, in order, percentage, power and drain highlight. The fourth flag, spelled out in
// the yellow test, keeps its default here.
constexpr MenuBarPreferences kBoth{true, true, true};
constexpr MenuBarPreferences kPercentage{true, false, true};
constexpr MenuBarPreferences kPower{false, true, true};
constexpr MenuBarPreferences kNeither{false, false, true};

class MenuBarLabelTest : public ::testing::Test {
protected:
    // Fonts, palettes and widgets rely on the application object, so it has to exist before a test
    // body runs.
    void SetUp() override { testing::ensureGuiApplication(); }
    // gtest runs this even after a failed ASSERT, so a test that stops before its own reset still
    // leaves no foreign default locale behind.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// Watts become whole numbers with halves going up: 2.49 gives 2, while 2.5 gives 3 and 12.5 gives
// 13. Rounding halves to the even neighbour would give 2 and 12 and fail here. A missing reading
// drops its part together with the separator, and a level of 104 passes through unclamped.
TEST_F(MenuBarLabelTest, StatusText)
{
    struct Case {
        BatterySnapshot value;
        MenuBarPreferences preferences;
        // nullopt means that no part is left to show, either because both switches are off or
        // because power alone is on without a reading.
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {snapshot(87, 12.5), kBoth, QStringLiteral("87% · 13 W")},
        {snapshot(87, 2.49), kBoth, QStringLiteral("87% · 2 W")},
        {snapshot(87, 2.5), kBoth, QStringLiteral("87% · 3 W")},
        {snapshot(87, 0.4), kBoth, QStringLiteral("87% · 0 W")},
        {snapshot(87, 249.6), kPower, QStringLiteral("250 W")},
        {snapshot(87, std::nullopt), kBoth, QStringLiteral("87%")},
        {snapshot(5, 7.0), kPercentage, QStringLiteral("5%")},
        {snapshot(104, 7.0), kPercentage, QStringLiteral("104%")},
        {snapshot(87, std::nullopt), kPower, std::nullopt},
        {snapshot(87, 12.5), kNeither, std::nullopt},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(MenuBarLabel(entry.value, entry.preferences).statusText(), entry.expected)
            << entry.value.level << " " << entry.value.systemWatts.value_or(-1);
    }
}

// Level and watts are varied against the switches to show that they have no influence: level 5
// without a reading still reserves "100% · 000 W". That lets a reading come and go without the
// label changing its width.
TEST_F(MenuBarLabelTest, ReservedTextDependsOnTheTwoSwitchesOnly)
{
    EXPECT_EQ(MenuBarLabel(snapshot(5, std::nullopt), kBoth).reservedStatusText(), QStringLiteral("100% · 000 W"));
    EXPECT_EQ(MenuBarLabel(snapshot(5, 3.0), kPercentage).reservedStatusText(), QStringLiteral("100%"));
    EXPECT_EQ(MenuBarLabel(snapshot(100, std::nullopt), kPower).reservedStatusText(), QStringLiteral("000 W"));
    EXPECT_EQ(MenuBarLabel(snapshot(100, 3.0), kNeither).reservedStatusText(), QString());
    // The overlay counts as present although statusText() gives nullopt for power alone without a
    // reading, because the space stays reserved.
    EXPECT_TRUE(MenuBarLabel(snapshot(100, std::nullopt), kPower).hasTextOverlay());
    EXPECT_FALSE(MenuBarLabel(snapshot(100, 3.0), kNeither).hasTextOverlay());
}

TEST_F(MenuBarLabelTest, YellowOnlyWhileTheAdapterIsInAndTheBatteryStillDrains)
{
    struct Case {
        bool highlights;
        bool connected;
        std::optional<double> batteryPowerWatts;
        bool yellow;
    };
    // Negative battery power means draining. The limit is strict: -0.11 W turns yellow, -0.1 W
    // does not. The last two rows drain at 5 W but fail on the adapter and on the switch, so all
    // three conditions must hold together.
    const Case cases[] = {
        {true, true, -0.11, true},  {true, true, -0.1, false},   {true, true, std::nullopt, false},
        {true, true, 5.0, false},   {true, false, -5.0, false},  {false, true, -5.0, false},
    };
    // The text colour is derived from the palette, so the test fixes one with a dark window and
    // white text; the plain colour is then known to be white.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, Qt::white);
    for (const Case& entry : cases) {
        const MenuBarLabel label(snapshot(50, 10.0, entry.connected, entry.batteryPowerWatts),
                                 MenuBarPreferences{true, true, entry.highlights, false});
        EXPECT_EQ(label.isDrainHighlighted(), entry.yellow) << entry.batteryPowerWatts.value_or(99);
        EXPECT_EQ(label.statusTextColor(dark), entry.yellow ? yellowTextColor(dark) : QColor(Qt::white));
    }
}

// The spoken text ignores the display switches: with both off it still names level and state.
// Charging is named ahead of the adapter, and the adapter alone is named when the battery is
// connected but not charging.
TEST_F(MenuBarLabelTest, AccessibilityTextNamesLevelAndStateInTheUsersLanguage)
{
    EXPECT_EQ(MenuBarLabel(snapshot(42, 9.0), kBoth).accessibilityText(), QStringLiteral("Battery 42 percent, On battery"));
    EXPECT_EQ(MenuBarLabel(snapshot(87, 9.0, true, 20.0, true), kNeither).accessibilityText(),
              QStringLiteral("Battery 87 percent, Charging"));
    UserLocale locale;
    locale.apply(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(MenuBarLabel(snapshot(87, 9.0, true), kBoth).accessibilityText(),
              QStringLiteral("Akku 87 Prozent, Netzteil"));
    // The locale writes the numbers, and the widest text in the same form.
    EXPECT_EQ(MenuBarLabel(snapshot(87, 12.5), kBoth).statusText(), QStringLiteral("87\u00A0% · 13 W"));
    EXPECT_EQ(MenuBarLabel(snapshot(87, 12.5), kBoth).reservedStatusText(), QStringLiteral("100\u00A0% · 000 W"));
    // TearDown resets only Qt's default QLocale. The German wording came from apply(), so it is
    // also apply() that brings the English back.
    locale.apply(QLocale(QStringLiteral("en_US")));
}

// The label's width at 1× and 2×, and the x of its leftmost text pixel.
struct Rendered {
    QImage image;
    // In device pixels, not points; -1 means no text pixel was found.
    int textLeft = -1;
};

// Renders black text and scans the columns from left to right, starting just past the glyph so
// that its own pixels are not taken for text.
Rendered rendered(const BatterySnapshot& value, const MenuBarPreferences& preferences, qreal ratio)
{
    QPalette palette;
    palette.setColor(QPalette::WindowText, Qt::black);
    Rendered result{MenuBarLabel(value, preferences).render(ratio, palette, QApplication::font())};
    // The glyph is 22 points wide, so the scan starts at column 22 at 1× and 44 at 2×.
    const int glyphEnd = static_cast<int>(22 * ratio);
    // The break below leaves only the inner loop; the check on textLeft is what ends the scan at
    // the first hit.
    for (int x = glyphEnd; x < result.image.width() && result.textLeft < 0; ++x) {
        for (int y = 0; y < result.image.height(); ++y) {
            // The threshold skips faint antialiased edges, which would otherwise move the result
            // by a pixel.
            if (qAlpha(result.image.pixel(x, y)) > 100) {
                result.textLeft = x;
                break;
            }
        }
    }
    return result;
}

TEST_F(MenuBarLabelTest, WidthIsReservedAtEveryPixelRatio)
{
    for (const MenuBarPreferences& preferences : {kBoth, kPercentage, kPower}) {
        // The shortest and the longest text are compared at each ratio. Equal widths show that the
        // size comes from the reserved text, not from the current one.
        const Rendered five1x = rendered(snapshot(5, 3.0), preferences, 1);
        const Rendered full1x = rendered(snapshot(100, 188.0), preferences, 1);
        const Rendered five2x = rendered(snapshot(5, 3.0), preferences, 2);
        const Rendered full2x = rendered(snapshot(100, 188.0), preferences, 2);
        EXPECT_EQ(five1x.image.width(), full1x.image.width());
        EXPECT_EQ(five2x.image.width(), full2x.image.width());
        EXPECT_EQ(five2x.image.width(), 2 * five1x.image.width());
        EXPECT_EQ(five2x.image.devicePixelRatio(), 2);
        // Left-aligned after the glyph and 4 points of space (plus the digit's side bearing).
        EXPECT_NEAR(five1x.textLeft, 27, 2);
        EXPECT_NEAR(five2x.textLeft, 2 * five1x.textLeft, 2);
        EXPECT_NEAR(full1x.textLeft, five1x.textLeft, 2);
    }
    // Power only with no reading: blank space as wide as "000 W"; both off: the glyph alone.
    const Rendered blank = rendered(snapshot(50, std::nullopt), kPower, 1);
    EXPECT_EQ(blank.image.width(), rendered(snapshot(50, 120.0), kPower, 1).image.width());
    // The width is reserved but nothing is drawn in it, so the scan finds no pixel.
    EXPECT_EQ(blank.textLeft, -1);
    // Image sizes are in device pixels: 22 by 14 points at 2× make 44 by 28.
    EXPECT_EQ(rendered(snapshot(50, 12.0), kNeither, 2).image.width(), 44);
    EXPECT_EQ(rendered(snapshot(50, 12.0), kNeither, 2).image.height(), 28);
}

TEST_F(MenuBarLabelTest, WidgetFollowsTheSnapshotAndThePreferenceStore)
{
    QTemporaryDir directory;
    // The store owns its QSettings, and the INI file lies in the temporary directory, away from
    // the user's settings. The directory is declared first so that it is removed last.
    PreferenceStore store(std::make_unique<QSettings>(directory.filePath(QStringLiteral("p.conf")), QSettings::IniFormat));
    MenuBarLabelWidget widget(snapshot(42, 12.0), MenuBarPreferences{});
    widget.bindPreferences(store);
    const int both = widget.sizeHint().width();
    EXPECT_EQ(widget.accessibleName(), QStringLiteral("Battery 42 percent, On battery"));

    // Only the store is touched from here on. The widget must pick up each change through its
    // binding, and at once, since no event loop runs before the checks.
    store.setShowsPowerUsageInMenuBar(false);
    EXPECT_EQ(widget.label().reservedStatusText(), QStringLiteral("100%"));
    EXPECT_LT(widget.sizeHint().width(), both);
    store.setShowsPercentageInMenuBar(false);
    EXPECT_EQ(widget.sizeHint().width(), 22);

    // With both texts off the widget looks the same as before, yet its accessible name must still
    // follow the new snapshot.
    widget.setSnapshot(snapshot(43, 12.0, true, 10.0, true));
    EXPECT_EQ(widget.accessibleName(), QStringLiteral("Battery 43 percent, Charging"));
}

// A look at the label as a panel shows it: light and dark, 1× and 2×, English and German.
// VOLTARI_UPDATE_DOCS=1 writes docs/menu-bar-label-sheet.png (text depends on the installed
// fonts, so it is not compared).
TEST_F(MenuBarLabelTest, SheetOfTheLabelOnLightAndDarkPanels)
{
    // The rows cover charging, the shortest and widest texts, a drain on the adapter (-4.2 W,
    // hence yellow), a missing reading, power alone and the bare glyph.
    const std::pair<BatterySnapshot, MenuBarPreferences> rows[] = {
        {snapshot(87, 12.5, true, 20.0, true), kBoth},
        {snapshot(5, 3.0), kBoth},
        {snapshot(100, 188.0, true, 0.0), kBoth},
        {snapshot(64, 31.0, true, -4.2), kBoth},
        {snapshot(42, std::nullopt), kBoth},
        {snapshot(42, 9.0), kPower},
        {snapshot(42, 9.0), kNeither},
    };
    QPalette palettes[2];
    palettes[0].setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    palettes[0].setColor(QPalette::WindowText, QColor(0x1c, 0x1c, 0x1c));
    palettes[1].setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palettes[1].setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf2));
    constexpr int kRow = 24;
    constexpr int kColumn = 130;
    // Four columns of 130 and seven rows of 24 plus a margin of 4 make 520 by 172 points, stored
    // as 1040 by 344 pixels.
    QImage sheet(QSize(kColumn * 4, kRow * 7 + 4) * 2, QImage::Format_ARGB32);
    // Set before the painter opens, so that the coordinates below are in points.
    sheet.setDevicePixelRatio(2);
    QPainter painter(&sheet);
    UserLocale locale;
    for (int language = 0; language < 2; ++language) {
        locale.apply(QLocale(language == 0 ? QStringLiteral("en_US") : QStringLiteral("de_DE")));
        for (int panel = 0; panel < 2; ++panel) {
            const int column = language * 2 + panel;
            // This also initialises the sheet, whose pixels start undefined. sheet.height() is in
            // pixels, twice the height in points, and the excess is clipped.
            painter.fillRect(QRectF(column * kColumn, 0, kColumn, sheet.height()), palettes[panel].color(QPalette::Window));
            for (int row = 0; row < 7; ++row) {
                // Odd rows at 1×, to see the label as a standard-density panel shows it.
                const qreal ratio = row % 2 == 0 ? 2 : 1;
                const QImage label = MenuBarLabel(rows[row].first, rows[row].second)
                                         .render(ratio, palettes[panel], QApplication::font());
                // The image carries its own pixel ratio, so a 1× label takes the same space as a
                // 2× one and is scaled up.
                painter.drawImage(QPointF(column * kColumn + 8, row * kRow + 4), label);
            }
        }
    }
    // Drawing has to be finished before the image is saved.
    painter.end();
    locale.apply(QLocale(QStringLiteral("en_US")));
    if (qEnvironmentVariableIsSet("VOLTARI_UPDATE_DOCS")) {
        ASSERT_TRUE(sheet.save(QStringLiteral(VOLTARI_FIXTURES_DIR "/../../docs/menu-bar-label-sheet.png")));
    }
}

} // namespace
} // namespace voltari
