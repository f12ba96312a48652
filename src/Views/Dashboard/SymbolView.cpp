// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/SymbolView.h"

#include "Desktop/TextStyles.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace voltari {

// Draws built-in symbols in two ways: as a fixed-size widget that keeps its image between paints,
// and as an icon engine that makes the image anew for each paint at the height asked for. Both
// hand the image to drawSymbolCentred, which settles its size and place. A name that yields no
// image leaves the area unpainted.
void drawSymbolCentred(QPainter& painter, const SymbolImage& symbol, const QRectF& box, bool scaleToFit,
                       const QColor& color)
{
    QSizeF size = symbol.size();
    if (size.isEmpty()) {
        return;
    }
    // Without scaleToFit a symbol is shrunk but never enlarged: in a box of 20 by 20, one of 30 by
    // 10 becomes 20 by 6.67, while one of 10 by 10 keeps its size.
    if (scaleToFit || size.width() > box.width() || size.height() > box.height()) {
        size.scale(box.size(), Qt::KeepAspectRatio);
    }
    QRectF target(QPointF(), size);
    target.moveCenter(box.center());
    symbol.draw(painter, target, color);
}

SymbolView::SymbolView(std::string_view name, double pointSize, int boxWidth, QWidget* parent)
    : QWidget(parent), m_name(name), m_pointSize(pointSize), m_boxWidth(boxWidth), m_image(symbolImage(name, pointSize))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks pass through to the widget behind, so a symbol does not block what it sits on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(std::string_view name)
{
    if (name == m_name) {
        return;
    }
    m_name = name;
    m_image = symbolImage(m_name, m_pointSize);
    update();
}

void SymbolView::setInset(int inset)
{
    m_inset = inset;
    updateGeometry();
    update();
}

QSize SymbolView::sizeHint() const
{
    const int height = m_image ? static_cast<int>(std::ceil(m_image->size().height())) : 0;
    // An inset makes the box at least as high as it is wide: width 32, inset 6 and a symbol 14.2
    // high give max(15 + 12, 32) = 32. Without one the height is the symbol's, 15.
    return {m_boxWidth, std::max(height + 2 * m_inset, m_inset > 0 ? m_boxWidth : 0)};
}

void SymbolView::paintEvent(QPaintEvent*)
{
    if (!m_image) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(m_inset, m_inset, -m_inset, -m_inset);
    drawSymbolCentred(painter, *m_image, box, m_inset > 0, primaryTextColor(palette()));
}

namespace {

class SymbolIconEngine final : public QIconEngine {
public:
    explicit SymbolIconEngine(std::string name) : m_name(std::move(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const std::optional<SymbolImage> symbol = symbolImage(m_name, rect.height());
        if (!symbol) {
            return;
        }
        const QPalette palette = QGuiApplication::palette();
        const QColor color = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                           QPalette::ButtonText);
        // The painter is the caller's, so the render hint must not outlast this call.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        drawSymbolCentred(*painter, *symbol, rect, true, color);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap starts with undefined contents, and the symbol covers only part of it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_name); }

private:
    std::string m_name;
};

} // namespace

QIcon symbolIcon(std::string_view name)
{
    // QIcon takes ownership of the engine, which holds its own copy of the name.
    return QIcon(new SymbolIconEngine(std::string(name)));
}

} // namespace voltari
