// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/MenuBar/MenuBarBatteryImage.h"

#include <QPainterPath>
#include <QTransform>
#include <QtMath>

#include <array>
#include <utility>

namespace voltari::MenuBarBatteryImage {

namespace {

// Turns a battery snapshot into a glyph: a body chosen by charge level, with a bolt or plug set
// into it inside a transparent ring. bodySymbolName() and accessory() reduce the snapshot to that
// choice for both outputs. make() wraps drawGlyph() as an image that can be drawn at different
// sizes, and render() turns it into pixels, with the ring erased by compositing. symbolicIcon()
// writes SVG instead and cuts the ring out of the paths, so placement() has to follow the same
// geometry as drawRotated().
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

// Moves the origin to the rect's centre, turns, and draws the rect centred on the origin, so the
// image turns about its own middle. The saved state has to be restored because drawAccessory()
// calls this ten times in a row, and the moves and turns would otherwise add up.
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
    // Without a body there is nothing to set an accessory into, so the drawing reports failure. A
    // missing accessory further down still counts as success.
    if (!body) {
        return false;
    }
    // The body has to be drawn first, because the ring is made by erasing from what is already
    // there.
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
        // Reached when the bolt symbol is missing. On external power the plug takes its place;
        // otherwise the body stays alone.
        if (!snapshot.isConnectedToPower) {
            return true;
        }
    }
    if (const std::optional<SymbolImage> plug = symbols.symbol("powerplug.fill", kPlugPointSize, SymbolWeight::bold)) {
        drawAccessory(&context, *plug, kPlugRect, kPlugRotation);
    }
    return true;
}

// Where DrawingContext puts a part of `image` drawn into `rect` turned by `rotation` about the
// rect's centre (drawRotated, then DrawingContext::drawImage, then SymbolImage::draw), on top
// of `base`.
QTransform placement(const QTransform& base, const SymbolImage& image, const QRectF& rect, double rotation)
{
    // QTransform applies the call made last to a point first, so these steps read from the bottom
    // up: box corner to the origin, scale to the rect, flip, move into the rect, turn, move to the
    // centre.
    QTransform transform = base;
    transform.translate(rect.center().x(), rect.center().y());
    // QTransform::rotate() takes degrees, while the rotation here is in radians.
    transform.rotate(qRadiansToDegrees(rotation));
    const QRectF centred(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height());
    // Together with the flip below this turns y into top + height − y. In a centred rect 10 high,
    // 0 goes to 5 and 10 goes to −5.
    transform.translate(centred.left(), centred.top() + centred.height());
    transform.scale(1.0, -1.0);
    const QRectF& box = image.designBox();
    // Stretches the design box to the rect on both axes separately: a box 20 wide in a rect 10
    // wide scales by 0.5. The box needs a width and height other than zero.
    transform.scale(centred.width() / box.width(), centred.height() / box.height());
    transform.translate(-box.left(), -box.top());
    return transform;
}

// The parts stay separate because symbolicIcon() writes one path element for each, with its own
// fill rule.
QList<QPainterPath> placedParts(const QTransform& base, const SymbolImage& image, const QRectF& rect,
                                double rotation)
{
    const QTransform transform = placement(base, image, rect, rotation);
    QList<QPainterPath> parts;
    for (const QPainterPath& part : image.parts()) {
        parts.append(transform.map(part));
    }
    return parts;
}

QString svgNumber(double value)
{
    // One decimal is enough because symbolicIcon() works at 64 units to the point, which makes a
    // step 1/640 of a point. QString::number() ignores the locale, so the separator is a dot as
    // SVG requires.
    QString text = QString::number(value, 'f', 1);
    if (text.endsWith(QLatin1String(".0"))) {
        text.chop(2);
    }
    // A small negative value such as −0.04 rounds to "-0.0" and loses its ending above; it is
    // written as plain "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString svgPathData(const QPainterPath& path)
{
    QString data;
    for (int index = 0; index < path.elementCount(); ++index) {
        const QPainterPath::Element element = path.elementAt(index);
        const QString point = svgNumber(element.x) + QLatin1Char(' ') + svgNumber(element.y);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            // A move after the first one closes the outline before it. A move, two lines and
            // another move give "M0 0L5 0L5 5ZM9 9".
            data += (data.isEmpty() ? QStringLiteral("M") : QStringLiteral("ZM")) + point;
            break;
        case QPainterPath::LineToElement:
            data += QLatin1Char('L') + point;
            break;
        // Qt stores a cubic curve as three elements: this one holds the first control point, and
        // the two data elements after it hold the second control point and the end. Together they
        // form one "C" command with three points.
        case QPainterPath::CurveToElement:
            data += QLatin1Char('C') + point;
            break;
        case QPainterPath::CurveToDataElement:
            data += QLatin1Char(' ') + point;
            break;
        }
    }
    // Closes the last outline. An empty path stays an empty string instead of a lone "Z".
    if (!data.isEmpty()) {
        data += QLatin1Char('Z');
    }
    return data;
}

} // namespace

// Picks the nearest quarter: 12 gives 0 and 13 gives 25, 37 gives 25 and 38 gives 50, 87 gives 75
// and 88 gives 100. Levels below 0 or above 100 fall into the first and last step. symbolicIcon()
// takes the digits out of these names, so their form matters.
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
    // Charging is tested first and wins even when no external power is reported.
    if (snapshot.isCharging) {
        return Accessory::bolt;
    }
    // Positive battery power while connected also shows the bolt, though the snapshot does not say
    // charging. Without a power reading the plug is shown.
    if (snapshot.isConnectedToPower && snapshot.batteryPowerWatts && *snapshot.batteryPowerWatts > 0) {
        return Accessory::bolt;
    }
    if (snapshot.isConnectedToPower) {
        return Accessory::plug;
    }
    return Accessory::none;
}

// Lets BatteryStatusIcon skip repaints. Levels 40 and 60 share a body and count as alike, 62 and
// 63 do not. Anything new that drawGlyph() takes from the snapshot has to be compared here too, or
// the widget keeps an old picture.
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
    // The drawing function runs later, so it holds its own copy of the snapshot and a share in the
    // symbol source. The source must not be null, since it is dereferenced when drawing.
    return DrawnImage(
        QSizeF(kWidth, kHeight),
        [snapshot, symbols = std::move(symbols)](DrawingContext& context) {
            return drawGlyph(context, snapshot, *symbols);
        },
        true);
}

void drawAccessory(DrawingContext* context, const SymbolImage& image, const QRectF& rect, double rotation)
{
    // The erasing passes come before the accessory is drawn; afterwards they would erase the
    // accessory itself. The diagonal offsets of 0.65 lie about 0.92 points away, close to the 0.9
    // of the straight ones, so the ring is nearly even.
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
    // The height follows from the width: 44 wide gives 44 × 14 / 22 = 28 high.
    return make(snapshot).render(QSizeF(width, width * kHeight / kWidth), devicePixelRatio, tint);
}

SymbolicIcon symbolicIcon(const BatterySnapshot& snapshot, bool isWarning, const QColor& color,
                          std::optional<QColor> sliver)
{
    // 64 units to the point: the path operations below flatten curves into lines, finely
    // enough at this scale; the square is 22 points.
    constexpr double kUnits = 64.0;
    constexpr double kSide = kWidth;
    // The design space (y up) with the glyph's 14 points centred in the square's 22.
    QTransform base;
    base.scale(kUnits, kUnits);
    base.translate(0, (kSide - kHeight) / 2 + kHeight);
    base.scale(1.0, -1.0);

    const BuiltInSymbols symbols;
    QList<QPainterPath> body;
    if (const std::optional<SymbolImage> image = symbols.symbol(bodySymbolName(snapshot.level), kBodyPointSize,
                                                                SymbolWeight::regular)) {
        body = placedParts(base, *image, kBodyRect, 0.0);
    }
    const Accessory chosen = accessory(snapshot);
    std::optional<SymbolImage> accessoryImage;
    QRectF accessoryRect;
    double rotation = 0.0;
    if (chosen == Accessory::bolt) {
        accessoryImage = symbols.symbol("bolt.fill", kBoltPointSize, SymbolWeight::bold);
        accessoryRect = kBoltRect;
    } else if (chosen == Accessory::plug) {
        accessoryImage = symbols.symbol("powerplug.fill", kPlugPointSize, SymbolWeight::bold);
        accessoryRect = kPlugRect;
        rotation = kPlugRotation;
    }
    QList<QPainterPath> accessoryParts;
    if (accessoryImage) {
        // The halo the pixmap erases with nine destination-out passes, cut out of the body: the
        // accessory's outline in the nine places (the offsets are design points, y up).
        accessoryParts = placedParts(base, *accessoryImage, accessoryRect, rotation);
        QPainterPath outline;
        outline.setFillRule(Qt::WindingFill);
        for (const QPainterPath& part : accessoryParts) {
            outline.addPath(part);
        }
        outline = outline.simplified();
        QPainterPath halo;
        halo.setFillRule(Qt::WindingFill);
        for (const auto& [dx, dy] : kKnockoutOffsets) {
            halo.addPath(outline.translated(dx * kUnits, -dy * kUnits));
        }
        halo = halo.simplified();
        for (QPainterPath& part : body) {
            part = part.subtracted(halo);
        }
    }

    // "battery.25percent" gives "025". Underscores between the parts, not dashes: icon loaders
    // that miss a name drop its last dash-separated part and look again (KIconLoader does so in
    // each theme before it reaches the item's own directory), and Plasma 5.27 so reached the
    // installed application icon "voltari" from "voltari-battery-075-…-symbolic". The one dash
    // is the symbolic suffix, which those loaders keep.
    std::string_view step = bodySymbolName(snapshot.level);
    step = step.substr(step.find('.') + 1);
    step = step.substr(0, step.find('p'));
    QString name = QStringLiteral("voltari_battery_%1")
                       .arg(QString::fromLatin1(step.data(), qsizetype(step.size())), 3, QLatin1Char('0'));
    if (chosen == Accessory::bolt) {
        name += QLatin1String("_charging");
    } else if (chosen == Accessory::plug) {
        name += QLatin1String("_plug");
    }
    if (isWarning) {
        name += QLatin1String("_warning");
    }
    const QString rgb = color.name(QColor::HexRgb).mid(1);
    name += QLatin1Char('_') + rgb;
    const bool drawsSliver = sliver && bodySymbolName(snapshot.level) == "battery.0percent" && chosen == Accessory::none;
    if (drawsSliver) {
        name += QLatin1String("_sliver_") + sliver->name(QColor::HexRgb).mid(1);
    }
    name += QLatin1String("-symbolic");

    const QString side = svgNumber(kSide * kUnits);
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"22\" height=\"22\" "
                                 "viewBox=\"0 0 %1 %1\">\n").arg(side);
    const QString attributes = QStringLiteral(" fill=\"#%1\"%2").arg(rgb, isWarning ? QStringLiteral(" class=\"warning\"")
                                                                                  : QString());
    for (const QList<QPainterPath>* parts : {&body, &accessoryParts}) {
        for (const QPainterPath& part : *parts) {
            if (part.isEmpty()) {
                continue;
            }
            svg += QStringLiteral("<path%1 fill-rule=\"%2\" d=\"%3\"/>\n")
                       .arg(attributes, part.fillRule() == Qt::WindingFill ? QStringLiteral("nonzero")
                                                                            : QStringLiteral("evenodd"),
                            svgPathData(part));
        }
    }
    if (drawsSliver) {
        // The design's y-down points, the glyph's 14 centred in the square's 22.
        const QRectF rect(kSliverRect.x() * kUnits, (kSliverRect.y() + (kSide - kHeight) / 2) * kUnits,
                          kSliverRect.width() * kUnits, kSliverRect.height() * kUnits);
        QPainterPath path;
        path.addRoundedRect(rect, 0.8 * kUnits, 0.8 * kUnits);
        svg += QStringLiteral("<path fill=\"#%1\" d=\"%2\"/>\n")
                   .arg(sliver->name(QColor::HexRgb).mid(1), svgPathData(path));
    }
    svg += QLatin1String("</svg>\n");
    return {name, svg.toUtf8()};
}

} // namespace voltari::MenuBarBatteryImage
