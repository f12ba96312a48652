// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/BatterySnapshot.h"
#include "Models/Preferences.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace voltari {

class PreferenceStore;

// What the menu bar item shows for one snapshot and the three menu bar switches: the glyph at
// 22 points, 4 points of space, and the status text ("87% · 13 W") left-aligned in the width of
// the reserved text, so the item's width never changes with the numbers. A value: recomputed
// from scratch for every change, caching nothing.
class MenuBarLabel {
public:
    static constexpr double kGlyphWidth = 22.0;
    static constexpr double kSpacing = 4.0;

    MenuBarLabel(const BatterySnapshot& snapshot, const MenuBarPreferences& preferences);

    // "87% · 13 W", "87%", "13 W"; absent when nothing is to be shown. Digits are ASCII.
    std::optional<QString> statusText() const;
    // Never drawn: the widest status text for the current switches ("100% · 000 W", "100%",
    // "000 W", or empty when both are off).
    QString reservedStatusText() const;
    // Connected, highlighting on, and the battery still drains by more than 0.1 W.
    bool isDrainHighlighted() const;
    // Yellow when highlighted, else the primary text colour of `palette`.
    QColor statusTextColor(const QPalette& palette) const;
    // "Battery 87 percent, Charging", looked up and substituted (never printf-formatted).
    QString accessibilityText() const;
    // True when the text overlay is laid out (either switch on, even with no status text).
    bool hasTextOverlay() const;

    // The label's font: `base` (the panel's default) with equal-width digits.
    static QFont labelFont(const QFont& base);
    // Natural size in points for `font` (the panel's font) and a given row height (at least the
    // glyph's 14 points, or the text's height when taller).
    QSizeF size(const QFont& font) const;
    // Draws the row into `rect` (points), centred vertically, in `palette`'s colours.
    void paint(QPainter& painter, const QRectF& rect, const QPalette& palette, const QFont& font) const;
    // The whole label as an image at `devicePixelRatio` (transparent background).
    QImage render(qreal devicePixelRatio, const QPalette& palette, const QFont& font) const;

private:
    BatterySnapshot m_snapshot;
    MenuBarPreferences m_preferences;
};

// MenuBarLabel as a widget bound to the monitor's snapshot and the preference store: it redraws
// when either changes. Its accessible name is the label's accessibility text.
class MenuBarLabelWidget : public QWidget {
    Q_OBJECT

public:
    MenuBarLabelWidget(const BatterySnapshot& snapshot, const MenuBarPreferences& preferences,
                       QWidget* parent = nullptr);

    void setSnapshot(const BatterySnapshot& snapshot);
    void setPreferences(const MenuBarPreferences& preferences);
    // Follows the store's menu bar switches from now on.
    void bindPreferences(PreferenceStore& store);
    MenuBarLabel label() const { return MenuBarLabel(m_snapshot, m_preferences); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relabel();

    BatterySnapshot m_snapshot;
    MenuBarPreferences m_preferences;
};

} // namespace voltari
