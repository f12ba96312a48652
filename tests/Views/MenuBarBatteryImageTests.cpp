// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/DrawnImage.h"
#include "Fakes/GuiApplication.h"
#include "Views/MenuBar/BatteryStatusIcon.h"
#include "Views/MenuBar/MenuBarBatteryImage.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <map>
#include <set>
#include <string>

namespace voltari {
namespace {

using MenuBarBatteryImage::Accessory;

// 4 pixels per point: the glyph is 88 × 56 pixels.
constexpr qreal kScale = 4;

BatterySnapshot snapshot(std::int64_t level, bool connected, bool charging,
                         std::optional<double> batteryPowerWatts = std::nullopt)
{
    BatterySnapshot value;
    value.level = level;
    value.isConnectedToPower = connected;
    value.isCharging = charging;
    value.batteryPowerWatts = batteryPowerWatts;
    return value;
}

// The built-in symbols without the withheld names.
class WithholdingSymbols final : public SymbolSource {
public:
    explicit WithholdingSymbols(std::set<std::string> withheld)
        : m_withheld(std::move(withheld))
    {
    }
    std::optional<SymbolImage> symbol(std::string_view name, double pointSize, SymbolWeight weight) const override
    {
        if (m_withheld.count(std::string(name))) {
            return std::nullopt;
        }
        return BuiltInSymbols().symbol(name, pointSize, weight);
    }

private:
    std::set<std::string> m_withheld;
};

QImage glyph(const BatterySnapshot& value, std::set<std::string> withheld = {})
{
    return MenuBarBatteryImage::make(value, std::make_shared<WithholdingSymbols>(std::move(withheld)))
        .render(QSizeF(22, 14), kScale, Qt::black);
}

// A picture in the glyph's design space, drawn by `draw` alone.
QImage designSpace(const std::function<void(DrawingContext&)>& draw)
{
    return DrawnImage(QSizeF(22, 14), [&](DrawingContext& context) {
               draw(context);
               return true;
           }, true)
        .render(QSizeF(22, 14), kScale, Qt::black);
}

int alphaAt(const QImage& image, int x, int y)
{
    return (x < 0 || y < 0 || x >= image.width() || y >= image.height()) ? 0 : qAlpha(image.pixel(x, y));
}

bool isEmpty(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                return false;
            }
        }
    }
    return true;
}

class MenuBarBatteryImageTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensureGuiApplication(); }
};

TEST_F(MenuBarBatteryImageTest, BodyStepsAtQuarterBoundaries)
{
    const std::pair<std::int64_t, std::string_view> steps[] = {
        {-5, "battery.0percent"},   {12, "battery.0percent"},   {13, "battery.25percent"},
        {37, "battery.25percent"},  {38, "battery.50percent"},  {62, "battery.50percent"},
        {63, "battery.75percent"},  {87, "battery.75percent"},  {88, "battery.100percent"},
        {140, "battery.100percent"},
    };
    for (const auto& [level, name] : steps) {
        EXPECT_EQ(MenuBarBatteryImage::bodySymbolName(level), name) << level;
    }

    // On battery: each side of a boundary is a different picture with more ink above it,
    // and every level of a step is the same picture.
    const auto inkOf = [](const QImage& image) {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                sum += qAlpha(image.pixel(x, y));
            }
        }
        return sum;
    };
    for (const auto& [below, above] : {std::pair{12, 13}, {37, 38}, {62, 63}, {87, 88}}) {
        SCOPED_TRACE(below);
        const QImage lower = glyph(snapshot(below, false, false));
        const QImage upper = glyph(snapshot(above, false, false));
        EXPECT_EQ(lower.size(), QSize(88, 56));
        EXPECT_GT(inkOf(upper), inkOf(lower) * 1.15);
        EXPECT_EQ(glyph(snapshot(below - 12, false, false)), lower);
    }
    // The fill grows from the left: a column a third of the way in is filled at half charge
    // and open at a quarter.
    const int column = static_cast<int>(22 * kScale * 0.36);
    const int middle = static_cast<int>(7 * kScale);
    EXPECT_EQ(alphaAt(glyph(snapshot(25, false, false)), column, middle), 0);
    EXPECT_EQ(alphaAt(glyph(snapshot(50, false, false)), column, middle), 255);
}

TEST_F(MenuBarBatteryImageTest, AccessoryFollowsChargingAndTheAdapter)
{
    struct Case {
        BatterySnapshot value;
        Accessory expected;
    };
    const Case cases[] = {
        {snapshot(50, false, false), Accessory::none},
        {snapshot(50, false, false, -8.0), Accessory::none},
        {snapshot(50, false, true), Accessory::bolt},
        {snapshot(50, true, true), Accessory::bolt},
        {snapshot(50, true, false, 0.5), Accessory::bolt},
        {snapshot(50, true, false, 0.0), Accessory::plug},
        {snapshot(50, true, false, -3.0), Accessory::plug},
        {snapshot(50, true, false), Accessory::plug},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(MenuBarBatteryImage::accessory(entry.value), entry.expected)
            << entry.value.isConnectedToPower << entry.value.isCharging;
    }
    // A new reading redraws only when the picture changes.
    BatterySnapshot later = snapshot(40, true, false, -3.0);
    later.updatedAt += std::chrono::seconds(2);
    EXPECT_TRUE(MenuBarBatteryImage::drawsAlike(snapshot(50, true, false, 0.0), later));
    EXPECT_FALSE(MenuBarBatteryImage::drawsAlike(snapshot(50, true, false, 0.0), snapshot(50, true, false, 0.5)));
    EXPECT_FALSE(MenuBarBatteryImage::drawsAlike(snapshot(62, false, false), snapshot(63, false, false)));
    EXPECT_FALSE(MenuBarBatteryImage::drawsAlike(snapshot(50, false, true), snapshot(50, true, true)));
    // On battery nothing but the body is drawn.
    EXPECT_EQ(glyph(snapshot(100, false, false)), glyph(snapshot(100, false, false), {"bolt.fill", "powerplug.fill"}));
}

// Over a full battery the accessory is drawn whole, and a ring around it (inside 0.5 points of
// its edge) is erased from the body.
void expectHaloAround(const QImage& image, const QImage& accessoryAlone)
{
    const QImage body = glyph(snapshot(100, false, false));
    const int reach = static_cast<int>(0.5 * kScale);
    int ringPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (alphaAt(accessoryAlone, x, y) == 255) {
                EXPECT_EQ(alphaAt(image, x, y), 255) << x << "," << y;
                continue;
            }
            if (alphaAt(accessoryAlone, x, y) != 0 || alphaAt(body, x, y) != 255) {
                continue;
            }
            bool nearInk = false;
            for (int dy = -reach; dy <= reach && !nearInk; ++dy) {
                for (int dx = -reach; dx <= reach && !nearInk; ++dx) {
                    nearInk = dx * dx + dy * dy <= reach * reach && alphaAt(accessoryAlone, x + dx, y + dy) > 200;
                }
            }
            if (nearInk) {
                EXPECT_LT(alphaAt(image, x, y), 40) << x << "," << y;
                ++ringPixels;
            }
        }
    }
    EXPECT_GT(ringPixels, 40);
}

TEST_F(MenuBarBatteryImageTest, BoltAndPlugSitInATransparentHalo)
{
    const SymbolImage bolt = *symbolImage("bolt.fill", 15, SymbolWeight::bold);
    const SymbolImage plug = *symbolImage("powerplug.fill", 12, SymbolWeight::bold);
    expectHaloAround(glyph(snapshot(100, true, true)), designSpace([&](DrawingContext& context) {
                         context.drawImage(bolt, MenuBarBatteryImage::kBoltRect, Compositing::sourceOver);
                     }));
    expectHaloAround(glyph(snapshot(100, true, false)), designSpace([&](DrawingContext& context) {
                         MenuBarBatteryImage::drawAccessory(&context, plug, MenuBarBatteryImage::kPlugRect,
                                                            MenuBarBatteryImage::kPlugRotation);
                     }));
}

TEST_F(MenuBarBatteryImageTest, PlugIsTurnedAQuarterCounterClockwise)
{
    const SymbolImage plug = *symbolImage("powerplug.fill", 12, SymbolWeight::bold);
    const QImage image = designSpace([&](DrawingContext& context) {
        MenuBarBatteryImage::drawAccessory(&context, plug, MenuBarBatteryImage::kPlugRect,
                                           MenuBarBatteryImage::kPlugRotation);
    });
    // It stands upright over x 6.25...12.75 and y 0.75...13.25 of the design space.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 128) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    EXPECT_NEAR(bounds.left() / kScale, 6.25, 0.5);
    EXPECT_NEAR((bounds.right() + 1) / kScale, 12.75, 0.5);
    EXPECT_NEAR(bounds.top() / kScale, 14 - 13.25, 0.5);
    EXPECT_NEAR((bounds.bottom() + 1) / kScale, 14 - 0.75, 0.5);
    // The prongs, which point right in the symbol, point up: two runs of ink across the top,
    // one (the cord) across the bottom. Turned clockwise they would point down.
    const auto runs = [&](int y) {
        int count = 0;
        bool inside = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool ink = qAlpha(image.pixel(x, y)) > 128;
            count += ink && !inside;
            inside = ink;
        }
        return count;
    };
    EXPECT_EQ(runs(bounds.top() + 3), 2);
    EXPECT_EQ(runs(bounds.bottom() - 2), 1);
}

TEST_F(MenuBarBatteryImageTest, MissingSymbolsFallBack)
{
    const QImage bodyAlone = glyph(snapshot(60, false, false));
    const QImage withPlug = glyph(snapshot(60, true, false));
    // No bolt: the plug while connected, the body alone otherwise.
    EXPECT_EQ(glyph(snapshot(60, true, true), {"bolt.fill"}), withPlug);
    EXPECT_EQ(glyph(snapshot(60, false, true), {"bolt.fill"}), bodyAlone);
    // No plug: the body alone.
    EXPECT_EQ(glyph(snapshot(60, true, false), {"powerplug.fill"}), bodyAlone);
    EXPECT_EQ(glyph(snapshot(60, true, true), {"bolt.fill", "powerplug.fill"}), bodyAlone);
    // No body: nothing at all, not even the accessory.
    EXPECT_TRUE(isEmpty(glyph(snapshot(60, true, true), {"battery.50percent"})));
    EXPECT_FALSE(isEmpty(glyph(snapshot(60, true, true), {"battery.25percent"})));
}

TEST_F(MenuBarBatteryImageTest, EachImageKeepsItsOwnSnapshot)
{
    BatterySnapshot value = snapshot(20, false, false);
    const DrawnImage image = MenuBarBatteryImage::make(value);
    const QImage first = image.render(QSizeF(22, 14), kScale, Qt::black);
    value.level = 100;
    value.isCharging = true;
    EXPECT_EQ(image.render(QSizeF(22, 14), kScale, Qt::black), first);
    EXPECT_TRUE(image.isTemplate());
    EXPECT_EQ(image.size(), QSizeF(22, 14));
}

TEST_F(MenuBarBatteryImageTest, StatusIconIsWidthByWidthTimes14Over22AndTinted)
{
    BatteryStatusIcon icon(snapshot(100, false, false), 32);
    EXPECT_NEAR(icon.iconSize().height(), 20.3636, 0.001);
    EXPECT_EQ(icon.sizeHint(), QSize(32, 21));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&icon);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
    QPalette palette = icon.palette();
    palette.setColor(QPalette::WindowText, QColor(0, 90, 200));
    icon.setPalette(palette);
    icon.resize(icon.sizeHint());
    const QImage shot = icon.grab().toImage();
    int tinted = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            tinted += QColor(shot.pixel(x, y)) == QColor(0, 90, 200);
        }
    }
    EXPECT_GT(tinted, 100);
    // The same picture as the menu bar's, scaled: 32 points at 1× against 22 points at 32/22×.
    const QImage large = MenuBarBatteryImage::render(snapshot(100, true, true), 32, 2, Qt::black);
    EXPECT_EQ(large.size(), QSize(64, 41));
}

// The sheet in docs/: every level step × accessory, on a light and on a dark panel, at 2×.
// VOLTARI_UPDATE_DOCS=1 writes it to docs/battery-glyph-sheet.png; otherwise the committed
// sheet must match what the code draws.
TEST_F(MenuBarBatteryImageTest, SheetOfEveryStepAndAccessory)
{
    constexpr qreal kSheetScale = 2;
    constexpr int kCell = 34;  // points per glyph cell
    const std::int64_t levels[] = {5, 25, 50, 75, 100};
    const BatterySnapshot accessories[] = {snapshot(0, false, false), snapshot(0, true, true), snapshot(0, true, false)};
    const QColor panels[] = {QColor(0xef, 0xef, 0xef), QColor(0x2b, 0x2b, 0x2b)};
    const QColor inks[] = {QColor(0x1c, 0x1c, 0x1c), QColor(0xf2, 0xf2, 0xf2)};
    const QSize points(kCell * 3 * 2, 5 * 17 + 2);
    QImage sheet(points * kSheetScale, QImage::Format_ARGB32);
    sheet.setDevicePixelRatio(kSheetScale);
    QPainter painter(&sheet);
    for (int panel = 0; panel < 2; ++panel) {
        painter.fillRect(QRectF(panel * kCell * 3, 0, kCell * 3, points.height()), panels[panel]);
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 3; ++column) {
                BatterySnapshot value = accessories[column];
                value.level = levels[row];
                const QRectF cell(panel * kCell * 3 + column * kCell + (kCell - 22) / 2.0, row * 17 + 2, 22, 14);
                MenuBarBatteryImage::make(value).draw(painter, cell, inks[panel]);
            }
        }
    }
    painter.end();
    const QString committed = QStringLiteral(VOLTARI_FIXTURES_DIR "/../../docs/battery-glyph-sheet.png");
    if (qEnvironmentVariableIsSet("VOLTARI_UPDATE_DOCS")) {
        ASSERT_TRUE(sheet.save(committed));
    }
    QImage expected(committed);
    ASSERT_FALSE(expected.isNull()) << "no " << committed.toStdString()
                                    << "; write it with VOLTARI_UPDATE_DOCS=1 MenuBarBatteryImageTests";
    EXPECT_EQ(expected.convertToFormat(QImage::Format_ARGB32).size(), sheet.size());
    int differing = 0;
    const QImage converted = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < std::min(converted.height(), sheet.height()); ++y) {
        for (int x = 0; x < std::min(converted.width(), sheet.width()); ++x) {
            const QRgb a = converted.pixel(x, y);
            const QRgb b = sheet.pixel(x, y);
            differing += std::abs(qGray(a) - qGray(b)) > 8;
        }
    }
    EXPECT_EQ(differing, 0) << "docs/battery-glyph-sheet.png is not what the glyph draws; regenerate it with "
                               "VOLTARI_UPDATE_DOCS=1 build/default/tests/MenuBarBatteryImageTests";
}

// The symbolic icon drawn by Qt's SVG renderer at `kScale` pixels per point (88 × 88).
QImage renderedSvg(const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    QImage image(QSize(88, 88), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    return image;
}

struct SvgPaths {
    int count = 0;
    QStringList classes;  // one entry per path
    QStringList fills;
    QStringList elements; // every element name
};

SvgPaths svgPaths(const QByteArray& svg)
{
    SvgPaths paths;
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        paths.elements << reader.name().toString();
        if (reader.name() == QLatin1String("path")) {
            ++paths.count;
            paths.classes << reader.attributes().value("class").toString();
            paths.fills << reader.attributes().value("fill").toString();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return paths;
}

// The columns of `row` with ink, from the left.
int inkedColumns(const QImage& image, int row)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        count += qAlpha(image.pixel(x, row)) > 127;
    }
    return count;
}

TEST_F(MenuBarBatteryImageTest, SymbolicIconDrawsWhatThePixmapDraws)
{
    // Every step and accessory, and no battery at all (level 0, on the adapter or not).
    const BatterySnapshot cases[] = {
        snapshot(0, false, false),  snapshot(25, false, false), snapshot(50, false, false),
        snapshot(75, false, false), snapshot(100, false, false), snapshot(60, true, true),
        snapshot(60, true, false),  snapshot(0, true, false),    snapshot(90, true, false, 5.0),
    };
    for (const BatterySnapshot& value : cases) {
        SCOPED_TRACE(value.level);
        const MenuBarBatteryImage::SymbolicIcon icon = MenuBarBatteryImage::symbolicIcon(value, false, Qt::black);
        const QImage svg = renderedSvg(icon.svg);
        const QImage pixmap = glyph(value);
        // The pixmap's 14 points lie in the middle of the icon's 22: 16 pixels above and below.
        int differing = 0;
        for (int y = 0; y < 88; ++y) {
            for (int x = 0; x < 88; ++x) {
                const int expected = alphaAt(pixmap, x, y - 16);
                differing += std::abs(qAlpha(svg.pixel(x, y)) - expected) > 96;
            }
        }
        // Anti-aliased edges may round apart; a shape off by a pixel would differ by hundreds.
        EXPECT_LE(differing, 12);
    }
}

TEST_F(MenuBarBatteryImageTest, SymbolicIconFillGrowsWithTheLevelStep)
{
    // The middle row (point 11 of 22) crosses the outline twice, the nub and the fill.
    const auto filled = [](std::int64_t level) {
        const QByteArray svg = MenuBarBatteryImage::symbolicIcon(snapshot(level, false, false), false, Qt::black).svg;
        return inkedColumns(renderedSvg(svg), 44);
    };
    const int empty = filled(0);
    const int full = filled(100);
    ASSERT_GT(full - empty, 40);
    for (const auto& [level, fraction] : {std::pair{25, 0.25}, {50, 0.5}, {75, 0.75}}) {
        EXPECT_NEAR(filled(level) - empty, fraction * (full - empty), 3) << level;
    }
    // No battery: the empty outline, open inside, with nothing drawn over it.
    const QImage none = renderedSvg(MenuBarBatteryImage::symbolicIcon(snapshot(0, false, false), false, Qt::black).svg);
    EXPECT_EQ(qAlpha(none.pixel(40, 44)), 0);
    EXPECT_EQ(qAlpha(none.pixel(20, 44)), 0);
    EXPECT_EQ(qAlpha(none.pixel(2, 44)), 255);  // the outline's left side
}

TEST_F(MenuBarBatteryImageTest, SymbolicIconIsPlainPathsInTheWarningClassWhileDraining)
{
    const BatterySnapshot draining = snapshot(60, true, false, -5.0);
    const MenuBarBatteryImage::SymbolicIcon warning = MenuBarBatteryImage::symbolicIcon(draining, true, QColor(0x9a, 0x6a, 0x00));
    const MenuBarBatteryImage::SymbolicIcon plain = MenuBarBatteryImage::symbolicIcon(draining, false, QColor(0x2e, 0x34, 0x36));
    const SvgPaths warningPaths = svgPaths(warning.svg);
    const SvgPaths plainPaths = svgPaths(plain.svg);
    ASSERT_GT(warningPaths.count, 2);
    // Only <svg> and <path>: GTK's symbolic stylesheet recolours path, rect and circle.
    EXPECT_EQ(QSet<QString>(warningPaths.elements.begin(), warningPaths.elements.end()),
              (QSet<QString>{"svg", "path"}));
    EXPECT_EQ(warningPaths.classes, QStringList(warningPaths.count, "warning"));
    EXPECT_EQ(warningPaths.fills, QStringList(warningPaths.count, "#9a6a00"));
    EXPECT_EQ(plainPaths.classes, QStringList(plainPaths.count, QString()));
    EXPECT_EQ(plainPaths.fills, QStringList(plainPaths.count, "#2e3436"));
    // The name tells the two apart and is a symbolic icon's.
    EXPECT_EQ(warning.name, "voltari_battery_050_plug_warning_9a6a00-symbolic");
    EXPECT_EQ(plain.name, "voltari_battery_050_plug_2e3436-symbolic");
    EXPECT_EQ(MenuBarBatteryImage::symbolicIcon(snapshot(100, true, true), false, Qt::white).name,
              "voltari_battery_100_charging_ffffff-symbolic");
}

// The names a loader tries after missing `name`, as KIconLoader and GTK do: the last
// dash-separated part dropped, again and again, the "-symbolic" suffix kept.
QStringList dashFallbacks(QString name)
{
    const bool symbolic = name.endsWith(QLatin1String("-symbolic"));
    if (symbolic) {
        name.chop(9);
    }
    QStringList tried;
    for (qsizetype dash = name.lastIndexOf(QLatin1Char('-')); dash > 0; dash = name.lastIndexOf(QLatin1Char('-'))) {
        name.truncate(dash);
        tried.append(symbolic ? name + QLatin1String("-symbolic") : name);
        tried.append(name);
    }
    return tried;
}

TEST_F(MenuBarBatteryImageTest, SymbolicIconNamesHaveNoFallbackToAnotherIcon)
{
    // Plasma 5.27 looked the item's name up in the icon themes before the item's own directory,
    // dropping dash-separated parts on each miss, and so drew the installed application icon
    // "voltari" instead of the glyph. The check itself finds that on the old names.
    EXPECT_TRUE(dashFallbacks(QStringLiteral("voltari-battery-075-ffffff-symbolic")).contains("voltari"));
    for (const std::int64_t level : {0, 9, 50, 100}) {
        for (const auto& [connected, charging] : {std::pair{false, false}, {true, true}, {true, false}}) {
            for (const bool isWarning : {false, true}) {
                const QString name = MenuBarBatteryImage::symbolicIcon(snapshot(level, connected, charging), isWarning,
                                                                       QColor(0x2e, 0x34, 0x36)).name;
                EXPECT_EQ(dashFallbacks(name), QStringList()) << name.toStdString();
            }
        }
    }
}

TEST_F(MenuBarBatteryImageTest, SymbolicIconNamesAreOnePerPicture)
{
    // Every level and state on one panel colour: one name per distinct picture, so a host
    // looks up, and the item writes, at most 5 steps × 3 accessories × 2 (warning) files.
    std::set<std::string> names;
    std::map<std::string, QByteArray> svgByName;
    for (const std::int64_t level : {0, 5, 12, 13, 30, 37, 38, 50, 62, 63, 80, 87, 88, 95, 100}) {
        for (const auto& [connected, charging] : {std::pair{false, false}, {true, true}, {true, false}}) {
            for (const bool isWarning : {false, true}) {
                const auto icon = MenuBarBatteryImage::symbolicIcon(snapshot(level, connected, charging), isWarning, Qt::white);
                const std::string name = icon.name.toStdString();
                names.insert(name);
                const auto [known, isNew] = svgByName.emplace(name, icon.svg);
                EXPECT_TRUE(isNew || known->second == icon.svg) << name;
            }
        }
    }
    EXPECT_EQ(names.size(), 30u);
    EXPECT_NE(MenuBarBatteryImage::symbolicIcon(snapshot(50, false, false), false, Qt::white).name,
              MenuBarBatteryImage::symbolicIcon(snapshot(50, false, false), false, Qt::black).name);
}

} // namespace
} // namespace voltari
