// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Desktop/DrawnImage.h"
#include "Desktop/SymbolImage.h"
#include "Models/BatterySnapshot.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace voltari::MenuBarBatteryImage {

// The design space: 22 × 14 points, origin bottom left, y up.
inline constexpr double kWidth = 22.0;
inline constexpr double kHeight = 14.0;
inline const QRectF kBodyRect{0.0, 1.0, 22.0, 12.0};
inline const QRectF kBoltRect{6.0, 0.5, 7.0, 13.0};
inline const QRectF kPlugRect{3.25, 3.75, 12.5, 6.5};
inline constexpr double kPlugRotation = 1.5707963267948966;  // a quarter turn counter-clockwise

enum class Accessory { none, bolt, plug };

// "battery.0percent" below 13, then quarter steps at 13, 38, 63 and 88.
std::string_view bodySymbolName(std::int64_t level);
// Bolt while charging (or taking power on the adapter), plug on the adapter otherwise.
Accessory accessory(const BatterySnapshot& snapshot);

// True when the two snapshots draw the same glyph (same body step, accessory and connection),
// so a view or the tray need not redraw or re-send it: the monitor publishes a new snapshot on
// every refresh (its time changes), the glyph changes only with these.
bool drawsAlike(const BatterySnapshot& lhs, const BatterySnapshot& rhs);

// A new 22 × 14 point template image whose handler holds its own copy of `snapshot` (and a
// share of `symbols`): the body by level, then the bolt or plug with its halo. A missing bolt
// falls back to the plug while connected, a missing plug leaves the body alone, a missing body
// leaves the glyph empty.
DrawnImage make(const BatterySnapshot& snapshot);
DrawnImage make(const BatterySnapshot& snapshot, std::shared_ptr<const SymbolSource> symbols);

// Erases a halo around `image` (nine destination-out passes at offsets of up to 0.9 points),
// then draws it source-over, each time rotated by `rotation` about the centre of `rect`.
// Nothing is drawn without a context.
void drawAccessory(DrawingContext* context, const SymbolImage& image, const QRectF& rect, double rotation);

// The glyph `width` points wide and width × 14 / 22 high at `devicePixelRatio`, in `tint`:
// what a tray item shows as its pixmap.
QImage render(const BatterySnapshot& snapshot, double width, qreal devicePixelRatio, const QColor& tint);

// The glyph as a symbolic icon, for hosts that recolour those with their panel's foreground:
// the same body step, accessory and halo as `make`, centred in a 22 × 22 square, every part a
// plain <path> (GTK's symbolic stylesheet sets the fill of path, rect and circle only).
// `color` is the fill a host that does not recolour shows; in the warning state every path
// carries the class "warning", which GTK and GNOME Shell fill with their theme's warning colour.
struct SymbolicIcon {
    QString name;    // "voltari_battery_050_plug_warning_9a6a00-symbolic": one per picture,
                     // no dash but the suffix's
    QByteArray svg;
};
// `sliver`, where given, is the colour of a sliver of fill in the empty step (a low battery's
// red, or `color` so that an empty battery is not the bare outline of no battery).
SymbolicIcon symbolicIcon(const BatterySnapshot& snapshot, bool isWarning, const QColor& color,
                          std::optional<QColor> sliver = std::nullopt);
// The sliver, in design points (y down): over the first tenth of the empty body's fill.
inline const QRectF kSliverRect{2.1, 3.3, 2.4, 7.4};

} // namespace voltari::MenuBarBatteryImage
