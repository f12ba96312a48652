// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/TextStyles.h"
#include "Fakes/GuiApplication.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPalette>

namespace voltari {
namespace {

TEST(TextStylesTest, NumbersHaveDigitsOfEqualWidthInEveryStyle)
{
    testing::ensureGuiApplication();
    for (const TextStyle style : {TextStyle::body, TextStyle::headline, TextStyle::subheadline, TextStyle::caption}) {
        const QFont font = monospacedDigitFont(textStyleFont(style));
        const QFontMetricsF metrics(font);
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("0")), metrics.horizontalAdvance(QStringLiteral("8")));
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("100%")), metrics.horizontalAdvance(QStringLiteral("5")) * 3
                                                                                  + metrics.horizontalAdvance(QStringLiteral("%")));
        EXPECT_TRUE(hasTabularDigits(font));
    }
}

TEST(TextStylesTest, StylesAreOrderedBySizeAndHeadlineIsBold)
{
    testing::ensureGuiApplication();
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPointSizeF(13);
    EXPECT_EQ(textStyleFont(TextStyle::body, base), base);
    EXPECT_EQ(textStyleFont(TextStyle::headline, base).weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(textStyleFont(TextStyle::subheadline, base).pointSizeF(), 11);
    EXPECT_DOUBLE_EQ(textStyleFont(TextStyle::caption, base).pointSizeF(), 10);
}

TEST(TextStylesTest, ColoursComeFromThePaletteAndTheYellowReadsOnLightAndDark)
{
    testing::ensureGuiApplication();
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::WindowText, Qt::black);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, Qt::white);
    EXPECT_EQ(primaryTextColor(light), QColor(Qt::black));
    EXPECT_EQ(primaryTextColor(dark), QColor(Qt::white));
    EXPECT_LT(secondaryTextColor(light).alphaF() * secondaryTextColor(light).valueF(), 1.0);
    EXPECT_NE(secondaryTextColor(dark), primaryTextColor(dark));

    // Contrast against the panel, by relative luminance: at least 3:1 (large-text level) each.
    const auto luminance = [](const QColor& color) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
    };
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    EXPECT_GE(contrast(yellowTextColor(light), light.color(QPalette::Window)), 3.0);
    EXPECT_GE(contrast(yellowTextColor(dark), dark.color(QPalette::Window)), 3.0);
    EXPECT_GE(contrast(yellowTextColor(light), Qt::white), 4.5);
    // Still a yellow: the hue lies between orange and yellow.
    for (const QColor yellow : {yellowTextColor(light), yellowTextColor(dark)}) {
        EXPECT_GE(yellow.hsvHue(), 38);
        EXPECT_LE(yellow.hsvHue(), 60);
    }
}

} // namespace
} // namespace voltari
