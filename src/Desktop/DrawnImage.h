// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Desktop/SymbolImage.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <functional>

class QPainter;
class QPalette;

namespace voltari {

// How an image drawn into a DrawingContext combines with what is already there.
enum class Compositing {
    sourceOver,      // ink covers
    destinationOut,  // ink erases: what lies under the drawn pixels becomes transparent
};

// The drawing surface a DrawnImage handler gets: a fixed design space with the origin at the
// bottom left and y pointing up, over a QPainter. Images drawn into it still come out upright;
// a positive rotation turns counter-clockwise as seen on screen.
class DrawingContext {
public:
    explicit DrawingContext(QPainter& painter);

    void saveState();
    void restoreState();
    void translate(double dx, double dy);
    void rotate(double radians);
    // Draws the whole of `image` stretched into `rect` (design units), at `opacity` 0...1.
    void drawImage(const SymbolImage& image, const QRectF& rect, Compositing compositing, double opacity = 1.0);

    QPainter& painter() { return m_painter; }

private:
    QPainter& m_painter;
};

// An image whose content is a drawing handler, re-run on every rendering at the target's
// device pixel ratio, so it is sharp at any scale. The handler returns false on failure; the
// image is then empty (transparent).
// A template image counts only by its alpha and takes the foreground colour of wherever it is
// shown (see templateTint).
class DrawnImage {
public:
    using Handler = std::function<bool(DrawingContext&)>;

    DrawnImage(QSizeF size, Handler handler, bool isTemplate);

    QSizeF size() const { return m_size; }
    bool isTemplate() const { return m_isTemplate; }

    // Runs the handler into a new transparent image of targetSize points at devicePixelRatio
    // (the QImage carries that ratio), the design space stretched to fill it. A template image
    // comes out in `tint`; a non-template keeps the handler's colours.
    QImage render(const QSizeF& targetSize, qreal devicePixelRatio, const QColor& tint = Qt::black) const;
    // Renders for the painter's device (its pixel ratio) and draws the result into `target`.
    void draw(QPainter& painter, const QRectF& target, const QColor& tint) const;

private:
    QSizeF m_size;
    Handler m_handler;
    bool m_isTemplate;
};

// The foreground colour a template image takes where `palette` applies: its window text.
QColor templateTint(const QPalette& palette);

} // namespace voltari
