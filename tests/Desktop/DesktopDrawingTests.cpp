// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/DrawnImage.h"
#include "Desktop/SymbolImage.h"
#include "Fakes/GuiApplication.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPalette>

#include <string>

namespace voltari {
namespace {

// Renders symbols and handler-drawn images into QImages and judges them by their pixels: the
// amount of ink, its bounds and its colour. Symbols are made by name, point size and weight; a
// drawn image instead runs a handler, which paints symbols or plain rectangles in a 10 × 5 design
// space that is scaled to the requested size. Most checks compare counts or bounds with some
// slack, because antialiased edges make exact pixels unreliable. The fixture makes sure the GUI
// application exists before each test body.
constexpr std::array<std::string_view, 15> kSymbolNames{
    "battery.0percent", "battery.25percent", "battery.50percent", "battery.75percent", "battery.100percent",
    "bolt.fill", "powerplug.fill", "bolt", "powerplug", "arrow.up.to.line.compact", "arrow.down.to.line.compact",
    "thermometer.medium", "leaf", "gearshape", "app"};

// Sum of alpha over the image: how much ink it holds.
double ink(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            sum += qAlpha(image.pixel(x, y));
        }
    }
    // An opaque pixel counts as 1 and a half-transparent one as about 0.5, so the result is an
    // area in pixels.
    return sum / 255.0;
}

// The ink's bounding box in pixels.
QRect inkBounds(const QImage& image)
{
    // Starts null, and uniting a null rectangle with a pixel gives that pixel; an image without
    // ink above half opacity therefore returns a null rectangle. Fainter edge pixels don't widen
    // the bounds.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 128) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

class DesktopDrawingTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensureGuiApplication(); }
};

TEST_F(DesktopDrawingTest, EverySymbolExistsInBothWeightsAndBoldCarriesMoreInk)
{
    for (const std::string_view name : kSymbolNames) {
        SCOPED_TRACE(std::string(name));
        const std::optional<SymbolImage> regular = symbolImage(name, 44, SymbolWeight::regular);
        const std::optional<SymbolImage> bold = symbolImage(name, 44, SymbolWeight::bold);
        ASSERT_TRUE(regular && bold);
        // Equal sizes let one weight stand in for the other without moving what lies around it.
        EXPECT_EQ(regular->size(), bold->size());
        EXPECT_GE(regular->size().height(), 20.0);
        const QImage thin = regular->toImage(Qt::black, 2);
        const QImage heavy = bold->toImage(Qt::black, 2);
        EXPECT_GT(ink(thin), 50.0);
        // The margin keeps mere rounding from passing: 100 pixels of regular ink need more than
        // 110 in bold.
        EXPECT_GT(ink(heavy), ink(thin) * 1.1);
    }
    EXPECT_FALSE(symbolImage("battery.10percent", 15));
    EXPECT_FALSE(symbolImage("", 15));
    EXPECT_FALSE(symbolImage("bolt.fill", 0));
}

TEST_F(DesktopDrawingTest, SymbolScalesWithItsPointSizeAndTakesItsColour)
{
    const SymbolImage small = *symbolImage("gearshape", 12);
    const SymbolImage large = *symbolImage("gearshape", 24);
    EXPECT_DOUBLE_EQ(large.size().width(), 2 * small.size().width());
    const QImage image = large.toImage(QColor(10, 120, 200), 2);
    EXPECT_EQ(image.devicePixelRatio(), 2);
    // Rounded up so that a fraction of a pixel isn't cut off: a width of 20.3 at ratio 2 gives
    // 40.6, hence 41 pixels.
    EXPECT_EQ(image.width(), static_cast<int>(std::ceil(large.size().width() * 2)));
    const QRect bounds = inkBounds(image);
    // Two rows below the topmost ink, to sample solid colour instead of the blended edge. Going
    // through rgb() then drops the alpha from the comparison.
    const QColor centreOfTooth = image.pixelColor(bounds.center().x(), bounds.top() + 2);
    EXPECT_EQ(QColor(centreOfTooth.rgb()), QColor(10, 120, 200));
}

// The design space of a drawn image: 10 × 5, origin bottom left, y up.
DrawnImage drawing(DrawnImage::Handler handler, bool isTemplate = true)
{
    // The handler is kept and run at each rendering, so whatever a test's lambda captures by
    // reference has to outlive the image.
    return DrawnImage(QSizeF(10, 5), std::move(handler), isTemplate);
}

TEST_F(DesktopDrawingTest, DrawnImageHasItsOriginBottomLeftAndKeepsPicturesUpright)
{
    const SymbolImage arrow = *symbolImage("arrow.up.to.line.compact", 20);
    const QImage image = drawing([&](DrawingContext& context) {
                             // At ten pixels to the unit, this rectangle covers columns 0 to 39
                             // and the full height, which is where the limits below come from.
                             context.drawImage(arrow, QRectF(0, 0, 4, 5), Compositing::sourceOver);
                             return true;
                         }).render(QSizeF(100, 50), 1);
    ASSERT_EQ(image.size(), QSize(100, 50));
    // The picture sits at the left, from the bottom up, with its bar at the top as drawn.
    const QRect bounds = inkBounds(image);
    EXPECT_LT(bounds.right(), 41);
    EXPECT_GE(bounds.bottom(), 45);
    // Counts over the picture's 40 columns. Were the picture upside down, the narrow tail would be
    // at the top and the wide bar at the bottom, and both checks would fail.
    const auto rowInk = [&](int y) {
        int count = 0;
        for (int x = 0; x < 40; ++x) {
            count += qAlpha(image.pixel(x, y)) > 128;
        }
        return count;
    };
    EXPECT_GT(rowInk(bounds.top() + 1), 20);     // the bar
    EXPECT_LT(rowInk(bounds.bottom() - 1), 10);  // the arrow's tail
}

TEST_F(DesktopDrawingTest, PositiveRotationTurnsCounterClockwiseOnScreen)
{
    const SymbolImage arrow = *symbolImage("arrow.up.to.line.compact", 20);
    const QImage image = drawing([&](DrawingContext& context) {
                             context.saveState();
                             // The origin moves to the centre first, so that the rectangle around
                             // (0, 0) turns on the spot. With the rotation first, the shift would
                             // follow the turned axes to (-2.5, 5), outside the image.
                             context.translate(5, 2.5);
                             context.rotate(1.5707963267948966);
                             context.drawImage(arrow, QRectF(-2, -2, 4, 4), Compositing::sourceOver);
                             context.restoreState();
                             return true;
                         }).render(QSizeF(100, 50), 1);
    // An arrow pointing up, turned a quarter counter-clockwise, points left: its bar is now the
    // leftmost column of ink.
    const QRect bounds = inkBounds(image);
    const auto columnInk = [&](int x) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            count += qAlpha(image.pixel(x, y)) > 128;
        }
        return count;
    };
    EXPECT_GT(columnInk(bounds.left() + 1), 20);
    EXPECT_LT(columnInk(bounds.right() - 1), 10);
}

TEST_F(DesktopDrawingTest, DestinationOutErasesWhatLiesUnderTheInk)
{
    const SymbolImage full = *symbolImage("battery.100percent", 15);
    const SymbolImage tile = *symbolImage("app", 15);
    const DrawnImage body = drawing([&](DrawingContext& context) {
        context.drawImage(full, QRectF(0, 0, 10, 5), Compositing::sourceOver);
        return true;
    });
    const DrawnImage knocked = drawing([&](DrawingContext& context) {
        context.drawImage(full, QRectF(0, 0, 10, 5), Compositing::sourceOver);
        context.drawImage(tile, QRectF(3, 0, 4, 5), Compositing::destinationOut);
        return true;
    });
    const QImage before = body.render(QSizeF(100, 50), 1);
    const QImage after = knocked.render(QSizeF(100, 50), 1);
    // The tile alone, at the same place and size, serves as the mask that tells which pixels the
    // erasing should have reached.
    const QImage tileAlone = drawing([&](DrawingContext& context) {
                                 context.drawImage(tile, QRectF(3, 0, 4, 5), Compositing::sourceOver);
                                 return true;
                             }).render(QSizeF(100, 50), 1);
    int erased = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Only the clear cases are compared. Where the tile's edge is partly transparent, the
            // body is partly erased: alpha 128 over an opaque pixel leaves about 127.
            if (qAlpha(tileAlone.pixel(x, y)) == 255 && qAlpha(before.pixel(x, y)) == 255) {
                EXPECT_EQ(qAlpha(after.pixel(x, y)), 0) << x << "," << y;
                ++erased;
            } else if (qAlpha(tileAlone.pixel(x, y)) == 0) {
                EXPECT_EQ(after.pixel(x, y), before.pixel(x, y));
            }
        }
    }
    // Without this, the loop would also pass if the tile and the body never overlapped.
    EXPECT_GT(erased, 50);
}

TEST_F(DesktopDrawingTest, HandlerRunsOnEveryRenderingAtTheTargetPixelRatio)
{
    std::vector<QSize> devicePixels;
    const DrawnImage image = drawing([&](DrawingContext& context) {
        devicePixels.push_back(QSize(context.painter().device()->width(), context.painter().device()->height()));
        context.painter().fillRect(QRectF(0, 0, 10, 5), Qt::red);
        return true;
    });
    const QImage once = image.render(QSizeF(22, 11), 1);
    const QImage twice = image.render(QSizeF(22, 11), 2);
    // Exactly one call for each rendering: none when the image is made, and no earlier result used
    // again.
    ASSERT_EQ(devicePixels.size(), 2u);
    EXPECT_EQ(devicePixels[0], QSize(22, 11));
    EXPECT_EQ(devicePixels[1], QSize(44, 22));
    EXPECT_EQ(twice.devicePixelRatio(), 2);

    // Drawn into a 3× image through a painter: rendered for that device, not scaled up.
    QImage target(QSize(66, 33), QImage::Format_ARGB32_Premultiplied);
    // At ratio 3 the 66 × 33 pixels measure 22 × 11 in painter coordinates, just the rectangle
    // drawn into.
    target.setDevicePixelRatio(3);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    image.draw(painter, QRectF(0, 0, 22, 11), Qt::blue);
    painter.end();
    ASSERT_EQ(devicePixels.size(), 3u);
    EXPECT_EQ(devicePixels[2], QSize(66, 33));
}

TEST_F(DesktopDrawingTest, TemplateImageTakesTheColourOfWhereItIsShown)
{
    // The handler's red supplies only the alpha; a template's colour comes from the tint, here the
    // palette's window text.
    const DrawnImage square = drawing([](DrawingContext& context) {
        context.painter().fillRect(QRectF(0, 0, 10, 5), QColor(200, 30, 30));
        return true;
    });
    QPalette light;
    light.setColor(QPalette::WindowText, QColor(20, 20, 20));
    QPalette dark;
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    EXPECT_EQ(square.render(QSizeF(10, 5), 1, templateTint(light)).pixelColor(5, 2), QColor(20, 20, 20));
    EXPECT_EQ(square.render(QSizeF(10, 5), 1, templateTint(dark)).pixelColor(5, 2), QColor(240, 240, 240));
    const DrawnImage coloured = drawing(
        [](DrawingContext& context) {
            context.painter().fillRect(QRectF(0, 0, 10, 5), QColor(200, 30, 30));
            return true;
        },
        false);
    // A tint is passed here too, but an image that isn't a template keeps its own colours.
    EXPECT_EQ(coloured.render(QSizeF(10, 5), 1, Qt::black).pixelColor(5, 2), QColor(200, 30, 30));
}

TEST_F(DesktopDrawingTest, AFailedHandlerLeavesTheImageEmpty)
{
    // The handler paints before it reports failure, so what it has already drawn must be discarded
    // as well.
    const QImage image = drawing([](DrawingContext& context) {
                             context.painter().fillRect(QRectF(0, 0, 10, 5), Qt::black);
                             return false;
                         }).render(QSizeF(20, 10), 2);
    EXPECT_EQ(ink(image), 0.0);
}

} // namespace
} // namespace voltari
