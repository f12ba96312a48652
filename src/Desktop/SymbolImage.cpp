// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/SymbolImage.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <array>
#include <cmath>
#include <numbers>

namespace voltari {

SymbolImage::SymbolImage(QList<QPainterPath> parts, QRectF designBox, QSizeF size)
    : m_parts(std::move(parts))
    , m_designBox(designBox)
    , m_size(size)
{
}

void SymbolImage::draw(QPainter& painter, const QRectF& target, const QColor& color) const
{
    if (m_designBox.isEmpty() || target.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    painter.scale(target.width() / m_designBox.width(), target.height() / m_designBox.height());
    painter.translate(-m_designBox.topLeft());
    for (const QPainterPath& part : m_parts) {
        painter.fillPath(part, color);
    }
    painter.restore();
}

QImage SymbolImage::toImage(const QColor& color, qreal devicePixelRatio) const
{
    const QSize pixels(static_cast<int>(std::ceil(m_size.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(m_size.height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QRectF(QPointF(0, 0), m_size), color);
    return image;
}

namespace {

// The artwork. Every symbol is drawn in its own box of design units, 24 units to the point
// size's em, y pointing down; line symbols are strokes turned into area. Bold strokes are half
// as heavy again as regular ones; a solid shape in bold is grown by a stroke around its edge.
constexpr double kEmUnits = 24.0;

struct Artwork {
    QRectF box;
    QList<QPainterPath> parts;
};

class Pen {
public:
    explicit Pen(SymbolWeight weight)
        : m_width(weight == SymbolWeight::bold ? 2.25 : 1.5)
        , m_isBold(weight == SymbolWeight::bold)
    {
    }

    double width() const { return m_width; }

    QPainterPath stroke(const QPainterPath& path) const
    {
        QPainterPathStroker stroker;
        stroker.setWidth(m_width);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        return stroker.createStroke(path);
    }

    // A solid shape: as drawn in regular; in bold with a rim half a regular stroke wide.
    QList<QPainterPath> solid(const QPainterPath& shape) const
    {
        if (!m_isBold) {
            return {shape};
        }
        QPainterPathStroker stroker;
        stroker.setWidth(1.5);
        stroker.setJoinStyle(Qt::RoundJoin);
        return {shape, stroker.createStroke(shape)};
    }

private:
    double m_width;
    bool m_isBold;
};

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first) {
            path.moveTo(point);
            first = false;
        } else {
            path.lineTo(point);
        }
    }
    if (closed) {
        path.closeSubpath();
    }
    return path;
}

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A battery seen from the side: a rounded body, the terminal nub on the right, and a fill from
// the left edge that covers `fraction` of the inside. Box 34 × 17.
Artwork battery(double fraction, const Pen& pen)
{
    // Inset by half a bold stroke, so that a bold outline stays inside the box.
    const QRectF body(1.2, 1.2, 28.6, 14.6);
    Artwork art{QRectF(0, 0, 34, 17), {pen.stroke(roundedRect(body, 4.2))}};
    art.parts << roundedRect(QRectF(body.right() + 1.5, 5.6, 2.4, 5.8), 1.1);
    if (fraction > 0) {
        // The fill keeps its place at either weight; a bold outline narrows the gap around it.
        const double inset = 0.75 + 1.3;
        QRectF fill = body.adjusted(inset, inset, -inset, -inset);
        fill.setWidth(fill.width() * fraction);
        art.parts << roundedRect(fill, std::min(2.2, fill.width() / 2));
    }
    return art;
}

// A lightning bolt. Box 13 × 24.
QPainterPath boltShape()
{
    return polyline({{9.3, 0.9}, {1.3, 13.5}, {6.1, 13.5}, {4.0, 23.1}, {11.7, 10.0}, {6.9, 10.0}}, true);
}

// A power plug lying down, its prongs pointing right and its cord leaving to the left.
// Box 24 × 12.5 (the proportions of the glyph's plug rectangle).
QList<QPainterPath> plugParts(const Pen& pen)
{
    QList<QPainterPath> parts = pen.solid(roundedRect(QRectF(8.0, 0.8, 8.6, 10.9), 2.6));
    parts << pen.solid(polyline({{9.0, 2.6}, {4.2, 4.6}, {4.2, 7.9}, {9.0, 9.9}}, true));
    for (const double top : {2.7, 7.6}) {
        parts << pen.solid(roundedRect(QRectF(15.5, top, 7.6, 2.2), 0.9));
    }
    parts << pen.solid(roundedRect(QRectF(0.8, 5.1, 4.6, 2.3), 1.1));
    return parts;
}

QList<QPainterPath> plugLines(const Pen& pen)
{
    QPainterPath lines = roundedRect(QRectF(8.2, 1.6, 8.0, 9.3), 2.2);
    lines.addPath(polyline({{8.2, 3.6}, {4.8, 4.9}, {4.8, 7.6}, {8.2, 8.9}}, false));
    lines.addPath(polyline({{16.5, 3.9}, {23.0, 3.9}}, false));
    lines.addPath(polyline({{16.5, 8.6}, {23.0, 8.6}}, false));
    lines.addPath(polyline({{1.0, 6.25}, {4.8, 6.25}}, false));
    return {pen.stroke(lines)};
}

// An arrow pointing to a bar: up to a bar at the top, or down to one at the bottom. Box 16 × 20.
Artwork arrowToLine(bool up, const Pen& pen)
{
    const double barY = up ? 2.0 : 18.0;
    const double tipY = up ? 6.0 : 14.0;
    const double tailY = up ? 18.5 : 1.5;
    const double wingY = up ? 11.0 : 9.0;
    QPainterPath lines = polyline({{2.5, barY}, {13.5, barY}}, false);
    lines.addPath(polyline({{8, tailY}, {8, tipY}}, false));
    lines.addPath(polyline({{3.2, wingY}, {8, tipY}, {12.8, wingY}}, false));
    return {QRectF(0, 0, 16, 20), {pen.stroke(lines)}};
}

// A thermometer filled to the middle. Box 12 × 24.
Artwork thermometer(const Pen& pen)
{
    // The tube's sides meet the bulb's circle (centre (6, 18.6), radius 4) at y 15.4, where
    // the angle from the centre is 53.13° on the right and 126.87° on the left.
    QPainterPath outline;
    outline.moveTo(3.6, 15.4);
    outline.lineTo(3.6, 3.6);
    outline.arcTo(QRectF(3.6, 1.2, 4.8, 4.8), 180, -180);
    outline.lineTo(8.4, 15.4);
    outline.arcTo(QRectF(2.0, 14.6, 8.0, 8.0), 53.13, -286.26);
    outline.closeSubpath();
    QPainterPath bulb;
    bulb.addEllipse(QPointF(6.0, 18.6), 2.1, 2.1);
    return {QRectF(0, 0, 12, 24), {pen.stroke(outline), roundedRect(QRectF(5.1, 9.0, 1.8, 9.0), 0.9), bulb}};
}

// A leaf with its midrib. Box 22 × 22.
Artwork leaf(const Pen& pen)
{
    QPainterPath lines;
    lines.moveTo(3.0, 19.0);
    lines.cubicTo(1.0, 9.0, 7.0, 3.0, 19.5, 2.5);
    lines.cubicTo(20.0, 15.0, 13.0, 21.0, 3.0, 19.0);
    lines.closeSubpath();
    lines.addPath(polyline({{2.0, 20.0}, {13.0, 9.0}}, false));
    return {QRectF(0, 0, 22, 22), {pen.stroke(lines)}};
}

// A gear of eight teeth around a hub. Box 24 × 24.
Artwork gear(const Pen& pen)
{
    const QPointF centre(12, 12);
    constexpr int kTeeth = 8;
    const double step = 2.0 * std::numbers::pi / kTeeth;
    QPolygonF rim;
    for (int tooth = 0; tooth < kTeeth; ++tooth) {
        const double middle = step * tooth;
        for (const auto& [offset, radius] : std::array<std::pair<double, double>, 4>{
                 {{-0.3 * step, 8.0}, {-0.16 * step, 10.6}, {0.16 * step, 10.6}, {0.3 * step, 8.0}}}) {
            rim << centre + QPointF(radius * std::cos(middle + offset), radius * std::sin(middle + offset));
        }
    }
    QPainterPath lines;
    lines.addPolygon(rim);
    lines.closeSubpath();
    lines.addEllipse(centre, 3.4, 3.4);
    return {QRectF(0, 0, 24, 24), {pen.stroke(lines)}};
}

// A chart: two axes and a line rising and falling across them. Box 24 × 24.
Artwork chartLine(const Pen& pen)
{
    QPainterPath lines = polyline({{3.0, 3.0}, {3.0, 21.0}, {21.0, 21.0}}, false);
    lines.addPath(polyline({{6.5, 16.0}, {10.5, 10.5}, {14.0, 13.5}, {19.5, 6.0}}, false));
    return {QRectF(0, 0, 24, 24), {pen.stroke(lines)}};
}

// An application tile: a rounded frame holding a two-by-two grid of small tiles, so that an
// empty frame is never mistaken for a check box in a list. Box 24 × 24.
Artwork appTile(const Pen& pen)
{
    QPainterPath tiles;
    for (const double x : {7.0, 13.0}) {
        for (const double y : {7.0, 13.0}) {
            tiles.addRoundedRect(QRectF(x, y, 4.0, 4.0), 1.0, 1.0);
        }
    }
    QList<QPainterPath> parts{pen.stroke(roundedRect(QRectF(2.5, 2.5, 19, 19), 5.0))};
    parts.append(pen.solid(tiles));
    return {QRectF(0, 0, 24, 24), parts};
}

std::optional<Artwork> artwork(std::string_view name, SymbolWeight weight)
{
    const Pen pen(weight);
    constexpr std::array<std::pair<std::string_view, double>, 5> kBatteries{{
        {"battery.0percent", 0.0},
        {"battery.25percent", 0.25},
        {"battery.50percent", 0.5},
        {"battery.75percent", 0.75},
        {"battery.100percent", 1.0},
    }};
    for (const auto& [batteryName, fraction] : kBatteries) {
        if (name == batteryName) {
            return battery(fraction, pen);
        }
    }
    if (name == "bolt.fill") {
        return Artwork{QRectF(0, 0, 13, 24), pen.solid(boltShape())};
    }
    if (name == "bolt") {
        return Artwork{QRectF(0, 0, 13, 24), {pen.stroke(boltShape())}};
    }
    if (name == "powerplug.fill") {
        return Artwork{QRectF(0, 0, 24, 12.5), plugParts(pen)};
    }
    if (name == "powerplug") {
        return Artwork{QRectF(0, 0, 24, 12.5), plugLines(pen)};
    }
    if (name == "arrow.up.to.line.compact" || name == "arrow.down.to.line.compact") {
        return arrowToLine(name == "arrow.up.to.line.compact", pen);
    }
    if (name == "thermometer.medium") {
        return thermometer(pen);
    }
    if (name == "leaf") {
        return leaf(pen);
    }
    if (name == "gearshape") {
        return gear(pen);
    }
    if (name == "app") {
        return appTile(pen);
    }
    if (name == "chart.xyaxis.line") {
        return chartLine(pen);
    }
    return std::nullopt;
}

} // namespace

std::optional<SymbolImage> BuiltInSymbols::symbol(std::string_view name, double pointSize, SymbolWeight weight) const
{
    if (!(pointSize > 0) || !std::isfinite(pointSize)) {
        return std::nullopt;
    }
    std::optional<Artwork> drawn = artwork(name, weight);
    if (!drawn) {
        return std::nullopt;
    }
    const double scale = pointSize / kEmUnits;
    const QSizeF size(drawn->box.width() * scale, drawn->box.height() * scale);
    return SymbolImage(std::move(drawn->parts), drawn->box, size);
}

std::optional<SymbolImage> symbolImage(std::string_view name, double pointSize, SymbolWeight weight)
{
    return BuiltInSymbols().symbol(name, pointSize, weight);
}

} // namespace voltari
