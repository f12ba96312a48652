// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/ControlColors.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace voltari {

double relativeLuminance(const QColor& color)
{
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor blend(const QColor& front, const QColor& back, double weight)
{
    const auto mix = [weight](double f, double b) { return f * weight + b * (1.0 - weight); };
    const QColor f = front.toRgb();
    const QColor b = back.toRgb();
    return QColor::fromRgbF(static_cast<float>(mix(f.redF(), b.redF())), static_cast<float>(mix(f.greenF(), b.greenF())),
                            static_cast<float>(mix(f.blueF(), b.blueF())));
}

QColor withContrast(const QColor& color, const QColor& against, double minimum)
{
    QColor opaque = color.toRgb();
    opaque.setAlpha(255);
    minimum += 0.1;
    if (contrastRatio(opaque, against) >= minimum) {
        return opaque;
    }
    const QColor extreme = contrastRatio(Qt::white, against) >= contrastRatio(Qt::black, against) ? QColor(Qt::white)
                                                                                                  : QColor(Qt::black);
    // Contrast grows steadily on the way to the extreme: the least step that is enough.
    for (int step = 1; step <= 100; ++step) {
        const QColor moved = blend(extreme, opaque, step / 100.0);
        if (contrastRatio(moved, against) >= minimum) {
            return moved;
        }
    }
    return extreme;
}

QColor controlEdgeColor(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    return withContrast(blend(palette.color(QPalette::WindowText), window, 0.4), window, kControlContrast);
}

QColor focusRingColor(const QPalette& palette, const QColor& background)
{
    return withContrast(palette.color(QPalette::Highlight), background, kControlContrast);
}

QColor selectedFillColor(const QPalette& palette)
{
    return withContrast(palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText), kTextContrast);
}

bool takeControlKey(QAbstractButton& button, bool& showsFocus, const QKeyEvent& event)
{
    if (!showsFocus) {
        showsFocus = true;
        button.update();
    }
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        button.click();
        return true;
    }
    return false;
}

} // namespace voltari
