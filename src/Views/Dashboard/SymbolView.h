// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Desktop/SymbolImage.h"

#include <QIcon>
#include <QWidget>

#include <optional>
#include <string>
#include <string_view>

namespace voltari {

// A symbol of the built-in artwork, centred in a box `boxWidth` points wide, tinted with the
// text colour; drawn from its outline at the screen's pixel ratio.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(std::string_view name, double pointSize, int boxWidth, QWidget* parent = nullptr);

    void setSymbol(std::string_view name);  // repaints only when it differs
    const std::string& symbol() const { return m_name; }
    // Leaves this much space on every side of the symbol (an icon placeholder's inset).
    void setInset(int inset);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_name;
    double m_pointSize;
    int m_boxWidth;
    int m_inset = 0;
    std::optional<SymbolImage> m_image;  // built from its outline once per name, not per paint
};

// Draws `symbol` centred in `box`: at its own size, or scaled to fit (aspect kept) when
// `scaleToFit` is set or it would not fit.
void drawSymbolCentred(QPainter& painter, const SymbolImage& symbol, const QRectF& box, bool scaleToFit,
                       const QColor& color);

// A built-in symbol as a button icon, drawn at whatever size the style asks for, in the
// application palette's button text colour (dimmed when disabled).
QIcon symbolIcon(std::string_view name);

} // namespace voltari
