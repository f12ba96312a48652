// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <string_view>

class QPainter;

namespace voltari {

enum class SymbolWeight { regular, bold };

// A monochrome symbol at a point size and weight: filled parts (strokes already turned into
// area), so only its shape counts and it takes whatever colour it is drawn in. The parts may
// overlap; each is filled whole, which at full opacity paints (or erases) exactly their union
// without the costly and curve-flattening path boolean operations.
// Immutable and cheap to copy (paths are implicitly shared).
class SymbolImage {
public:
    // `parts` are drawn in `designBox` units; `size` is the image's size in points.
    SymbolImage(QList<QPainterPath> parts, QRectF designBox, QSizeF size);

    QSizeF size() const { return m_size; }
    const QList<QPainterPath>& parts() const { return m_parts; }
    const QRectF& designBox() const { return m_designBox; }

    // Fills the symbol stretched to `target` exactly (its aspect ratio is not kept), in `color`,
    // with the painter's current composition mode, at full opacity.
    void draw(QPainter& painter, const QRectF& target, const QColor& color) const;
    // The symbol at its own size, `devicePixelRatio` pixels per point, in `color`.
    QImage toImage(const QColor& color, qreal devicePixelRatio) const;

private:
    QList<QPainterPath> m_parts;
    QRectF m_designBox;
    QSizeF m_size;
};

// Where symbols come from by name. The glyph takes one so that a test can withhold symbols.
class SymbolSource {
public:
    virtual ~SymbolSource() = default;
    // Absent for a name the source does not have.
    virtual std::optional<SymbolImage> symbol(std::string_view name, double pointSize, SymbolWeight weight) const = 0;
};

// Voltari's own artwork, drawn in code: "battery.0percent", "battery.25percent",
// "battery.50percent", "battery.75percent", "battery.100percent", "bolt.fill", "powerplug.fill",
// "bolt", "powerplug", "arrow.up.to.line.compact", "arrow.down.to.line.compact",
// "thermometer.medium", "leaf", "gearshape", "app". Bold draws heavier strokes (and, for the
// solid symbols, a fuller silhouette). Stateless: make one wherever it is needed.
class BuiltInSymbols final : public SymbolSource {
public:
    std::optional<SymbolImage> symbol(std::string_view name, double pointSize, SymbolWeight weight) const override;
};

// The built-in symbol (shorthand for BuiltInSymbols().symbol(...)).
std::optional<SymbolImage> symbolImage(std::string_view name, double pointSize,
                                       SymbolWeight weight = SymbolWeight::regular);

} // namespace voltari
