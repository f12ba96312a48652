#include "Desktop/SymbolImage.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <array>
#include <cmath>
#include <numbers>

namespace voltari {

SymbolImage::SymbolImage(QPainterPath outline, QRectF designBox, QSizeF size)
    : m_outline(std::move(outline))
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
    painter.fillPath(m_outline, color);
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
// size's em, y pointing down; line symbols are strokes turned into area, so a symbol is one
// filled outline. Bold strokes are half as heavy again as regular ones.
constexpr double kEmUnits = 24.0;

struct Artwork {
    QRectF box;
    QPainterPath outline;
};

class Pen {
public:
    explicit Pen(SymbolWeight weight)
        : m_width(weight == SymbolWeight::bold ? 2.25 : 1.5)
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

    // A solid shape: regular as drawn, bold grown by a stroke around its edge.
    QPainterPath solid(const QPainterPath& shape) const
    {
        if (m_width < 2.0) {
            return shape;
        }
        return shape.united(stroke(shape)).simplified();
    }

private:
    double m_width;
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
    const QRectF box(0, 0, 34, 17);
    const QRectF body(1, 1, 29, 15);
    QPainterPath outline = pen.stroke(roundedRect(body, 4.2));
    const double half = pen.width() / 2.0;
    outline = outline.united(roundedRect(QRectF(body.right() + half + 0.4, 5.5, 2.6 - half * 0.4, 6), 1.2));
    if (fraction > 0) {
        const double gap = 1.3;
        const QRectF inside = body.adjusted(half + gap, half + gap, -half - gap, -half - gap);
        QRectF fill = inside;
        fill.setWidth(inside.width() * fraction);
        outline = outline.united(roundedRect(fill, 2.2));
    }
    return {box, outline.simplified()};
}

// A lightning bolt. Box 13 × 24.
QPainterPath boltShape()
{
    return polyline({{9.3, 0.6}, {1.2, 13.6}, {6.1, 13.6}, {3.9, 23.4}, {11.8, 9.9}, {6.9, 9.9}, {9.3, 0.6}}, true);
}

// A power plug lying down, its prongs pointing right and its cord leaving to the left.
// Box 24 × 12.5 (the proportions of the glyph's plug rectangle).
QPainterPath plugShape()
{
    QPainterPath shape = roundedRect(QRectF(7.5, 1.0, 10.0, 10.5), 2.4);
    shape = shape.united(roundedRect(QRectF(16.0, 2.6, 7.4, 2.2), 0.8));
    shape = shape.united(roundedRect(QRectF(16.0, 7.7, 7.4, 2.2), 0.8));
    shape = shape.united(polyline({{8.0, 3.4}, {3.6, 5.0}, {3.6, 7.5}, {8.0, 9.1}}, true));
    shape = shape.united(roundedRect(QRectF(0.2, 5.15, 4.4, 2.2), 1.0));
    return shape;
}

QPainterPath plugLines(const Pen& pen)
{
    QPainterPath head = roundedRect(QRectF(7.5, 1.5, 9.5, 9.5), 2.2);
    QPainterPath lines = pen.stroke(head);
    lines = lines.united(pen.stroke(polyline({{17.5, 3.9}, {23.0, 3.9}}, false)));
    lines = lines.united(pen.stroke(polyline({{17.5, 8.6}, {23.0, 8.6}}, false)));
    lines = lines.united(pen.stroke(polyline({{1.0, 6.25}, {7.0, 6.25}}, false)));
    return lines;
}

// An arrow pointing to a bar: up to a bar at the top, or down to one at the bottom. Box 16 × 20.
Artwork arrowToLine(bool up, const Pen& pen)
{
    const QRectF box(0, 0, 16, 20);
    const double barY = up ? 2.0 : 18.0;
    const double tipY = up ? 6.0 : 14.0;
    const double tailY = up ? 18.5 : 1.5;
    const double wingY = up ? 11.0 : 9.0;
    QPainterPath lines = pen.stroke(polyline({{2.5, barY}, {13.5, barY}}, false));
    lines = lines.united(pen.stroke(polyline({{8, tailY}, {8, tipY}}, false)));
    lines = lines.united(pen.stroke(polyline({{3.2, wingY}, {8, tipY}, {12.8, wingY}}, false)));
    return {box, lines.simplified()};
}

// A thermometer filled to the middle. Box 12 × 24.
Artwork thermometer(const Pen& pen)
{
    const QRectF box(0, 0, 12, 24);
    QPainterPath tube;
    tube.moveTo(3.6, 15.3);
    tube.lineTo(3.6, 3.6);
    tube.arcTo(QRectF(3.6, 1.2, 4.8, 4.8), 180, -180);
    tube.lineTo(8.4, 15.3);
    tube.arcTo(QRectF(1.6, 13.1, 8.8, 8.8), 56.9, -293.8);
    QPainterPath lines = pen.stroke(tube);
    QPainterPath mercury = roundedRect(QRectF(5.1, 9.0, 1.8, 9.0), 0.9);
    QPainterPath bulb;
    bulb.addEllipse(QPointF(6.0, 17.5), 2.4, 2.4);
    lines = lines.united(mercury).united(bulb);
    return {box, lines.simplified()};
}

// A leaf with its midrib. Box 22 × 22.
Artwork leaf(const Pen& pen)
{
    const QRectF box(0, 0, 22, 22);
    QPainterPath blade;
    blade.moveTo(3.0, 19.0);
    blade.cubicTo(1.0, 9.0, 7.0, 3.0, 19.5, 2.5);
    blade.cubicTo(20.0, 15.0, 13.0, 21.0, 3.0, 19.0);
    blade.closeSubpath();
    QPainterPath lines = pen.stroke(blade);
    lines = lines.united(pen.stroke(polyline({{2.0, 20.0}, {13.0, 9.0}}, false)));
    return {box, lines.simplified()};
}

// A gear of eight teeth around a hub. Box 24 × 24.
Artwork gear(const Pen& pen)
{
    const QRectF box(0, 0, 24, 24);
    const QPointF centre(12, 12);
    constexpr int kTeeth = 8;
    QPolygonF rim;
    for (int tooth = 0; tooth < kTeeth; ++tooth) {
        const double middle = 2.0 * std::numbers::pi * tooth / kTeeth;
        const double step = 2.0 * std::numbers::pi / kTeeth;
        for (const auto& [offset, radius] : std::array<std::pair<double, double>, 4>{
                 {{-0.3 * step, 8.0}, {-0.16 * step, 10.6}, {0.16 * step, 10.6}, {0.3 * step, 8.0}}}) {
            rim << centre + QPointF(radius * std::cos(middle + offset), radius * std::sin(middle + offset));
        }
    }
    QPainterPath rimPath;
    rimPath.addPolygon(rim);
    rimPath.closeSubpath();
    QPainterPath hub;
    hub.addEllipse(centre, 3.4, 3.4);
    return {box, pen.stroke(rimPath).united(pen.stroke(hub)).simplified()};
}

// An application tile. Box 24 × 24.
Artwork appTile(const Pen& pen)
{
    return {QRectF(0, 0, 24, 24), pen.stroke(roundedRect(QRectF(2.5, 2.5, 19, 19), 5.0)).simplified()};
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
        return Artwork{QRectF(0, 0, 13, 24), pen.stroke(boltShape()).simplified()};
    }
    if (name == "powerplug.fill") {
        return Artwork{QRectF(0, 0, 24, 12.5), pen.solid(plugShape())};
    }
    if (name == "powerplug") {
        return Artwork{QRectF(0, 0, 24, 12.5), plugLines(pen).simplified()};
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
    return SymbolImage(std::move(drawn->outline), drawn->box, size);
}

std::optional<SymbolImage> symbolImage(std::string_view name, double pointSize, SymbolWeight weight)
{
    return BuiltInSymbols().symbol(name, pointSize, weight);
}

} // namespace voltari
