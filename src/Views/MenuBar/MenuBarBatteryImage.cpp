// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/MenuBar/MenuBarBatteryImage.h"

#include <array>
#include <utility>

namespace voltari::MenuBarBatteryImage {

namespace {

constexpr double kBodyPointSize = 15.0;
constexpr double kBoltPointSize = 15.0;
constexpr double kPlugPointSize = 12.0;

// The halo: the accessory is erased at its place and shifted by up to 0.9 points in eight
// directions before it is drawn, leaving a transparent ring about 0.9 points wide.
constexpr std::array<std::pair<double, double>, 9> kKnockoutOffsets{{
    {0, 0},
    {-0.9, 0},
    {0.9, 0},
    {0, -0.9},
    {0, 0.9},
    {-0.65, -0.65},
    {-0.65, 0.65},
    {0.65, -0.65},
    {0.65, 0.65},
}};

void drawRotated(DrawingContext& context, const SymbolImage& image, const QRectF& rect, double rotation,
                 Compositing compositing)
{
    context.saveState();
    context.translate(rect.center().x(), rect.center().y());
    context.rotate(rotation);
    context.drawImage(image, QRectF(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height()), compositing,
                      1.0);
    context.restoreState();
}

bool drawGlyph(DrawingContext& context, const BatterySnapshot& snapshot, const SymbolSource& symbols)
{
    const std::optional<SymbolImage> body = symbols.symbol(bodySymbolName(snapshot.level), kBodyPointSize,
                                                           SymbolWeight::regular);
    if (!body) {
        return false;
    }
    context.drawImage(*body, kBodyRect, Compositing::sourceOver, 1.0);

    const Accessory chosen = accessory(snapshot);
    if (chosen == Accessory::none) {
        return true;
    }
    if (chosen == Accessory::bolt) {
        if (const std::optional<SymbolImage> bolt = symbols.symbol("bolt.fill", kBoltPointSize, SymbolWeight::bold)) {
            drawAccessory(&context, *bolt, kBoltRect, 0.0);
            return true;
        }
        if (!snapshot.isConnectedToPower) {
            return true;
        }
    }
    if (const std::optional<SymbolImage> plug = symbols.symbol("powerplug.fill", kPlugPointSize, SymbolWeight::bold)) {
        drawAccessory(&context, *plug, kPlugRect, kPlugRotation);
    }
    return true;
}

} // namespace

std::string_view bodySymbolName(std::int64_t level)
{
    if (level < 13) {
        return "battery.0percent";
    }
    if (level < 38) {
        return "battery.25percent";
    }
    if (level < 63) {
        return "battery.50percent";
    }
    if (level < 88) {
        return "battery.75percent";
    }
    return "battery.100percent";
}

Accessory accessory(const BatterySnapshot& snapshot)
{
    if (snapshot.isCharging) {
        return Accessory::bolt;
    }
    if (snapshot.isConnectedToPower && snapshot.batteryPowerWatts && *snapshot.batteryPowerWatts > 0) {
        return Accessory::bolt;
    }
    if (snapshot.isConnectedToPower) {
        return Accessory::plug;
    }
    return Accessory::none;
}

bool drawsAlike(const BatterySnapshot& lhs, const BatterySnapshot& rhs)
{
    // The connection decides the bolt's fallback, so it counts even where the accessory agrees.
    return bodySymbolName(lhs.level) == bodySymbolName(rhs.level) && accessory(lhs) == accessory(rhs)
        && lhs.isConnectedToPower == rhs.isConnectedToPower;
}

DrawnImage make(const BatterySnapshot& snapshot)
{
    return make(snapshot, std::make_shared<BuiltInSymbols>());
}

DrawnImage make(const BatterySnapshot& snapshot, std::shared_ptr<const SymbolSource> symbols)
{
    return DrawnImage(
        QSizeF(kWidth, kHeight),
        [snapshot, symbols = std::move(symbols)](DrawingContext& context) {
            return drawGlyph(context, snapshot, *symbols);
        },
        true);
}

void drawAccessory(DrawingContext* context, const SymbolImage& image, const QRectF& rect, double rotation)
{
    for (const auto& [dx, dy] : kKnockoutOffsets) {
        if (context == nullptr) {
            continue;
        }
        drawRotated(*context, image, rect.translated(dx, dy), rotation, Compositing::destinationOut);
    }
    if (context != nullptr) {
        drawRotated(*context, image, rect, rotation, Compositing::sourceOver);
    }
}

QImage render(const BatterySnapshot& snapshot, double width, qreal devicePixelRatio, const QColor& tint)
{
    return make(snapshot).render(QSizeF(width, width * kHeight / kWidth), devicePixelRatio, tint);
}

} // namespace voltari::MenuBarBatteryImage
