// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/TrayPresenter.h"

#include "Desktop/PreferenceStore.h"
#include "ViewModels/BatteryMonitor.h"
#include "ViewModels/Localization.h"
#include "Desktop/PanelText.h"
#include "Views/MenuBar/MenuBarBatteryImage.h"
#include "Views/MenuBar/MenuBarLabel.h"

#include <QPainter>

namespace voltari {

TrayPresenter::TrayPresenter(BatteryMonitor& monitor, PreferenceStore& preferences, QObject* parent)
    : QObject(parent), m_monitor(monitor), m_preferences(preferences)
{
    connect(&m_monitor, &BatteryMonitor::snapshotChanged, this, &TrayPresenter::changed);
    connect(&m_monitor, &BatteryMonitor::hasBatteryChanged, this, &TrayPresenter::changed);
    connect(&m_preferences, &PreferenceStore::menuBarPreferencesChanged, this, &TrayPresenter::changed);
}

const BatterySnapshot& TrayPresenter::snapshot() const
{
    return m_monitor.snapshot();
}

TrayTexts TrayPresenter::texts() const
{
    const PanelTexts panel = panelTexts(m_monitor.snapshot(), m_monitor.hasBattery(), m_preferences.menuBarPreferences());
    return {panel.statusText, panel.reservedStatusText, panel.accessibilityText, panel.stateText};
}

QString TrayPresenter::plainToolTip() const
{
    const TrayTexts current = texts();
    return current.statusText && !current.stateText.isEmpty()
               ? *current.statusText + QLatin1Char('\n') + current.stateText
               : current.accessibilityText;
}

bool TrayPresenter::isDrainHighlighted() const
{
    return MenuBarLabel(m_monitor.snapshot(), m_preferences.menuBarPreferences()).isDrainHighlighted();
}

QRgb TrayPresenter::glyphColor(PanelShade shade) const
{
    return glyphColor(panelPalette(shade));
}

QRgb TrayPresenter::glyphColor(const QPalette& panel) const
{
    const MenuBarLabel label(m_monitor.snapshot(), m_preferences.menuBarPreferences());
    return label.statusTextColor(panel).rgba();
}

QImage TrayPresenter::renderGlyph(const BatterySnapshot& snapshot, QRgb color, int side)
{
    // Below the design width the glyph is drawn for its size, one pixel narrower than the
    // square and against its leading edge: the host sets its label right after the picture
    // (GNOME, 16 px), and the last column is the air between glyph and first digit.
    const bool small = side < int(MenuBarBatteryImage::kWidth);
    const int glyphWidth = small ? side - 1 : side;
    // Whole pixels per point only: a fractional ratio cuts the drawing short, so a small glyph
    // is a narrower one at ratio 1.
    const qreal ratio = small ? 1.0 : side / MenuBarBatteryImage::kWidth;
    QImage glyph = MenuBarBatteryImage::render(snapshot, small ? glyphWidth : MenuBarBatteryImage::kWidth, ratio,
                                               QColor::fromRgba(color));
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    // Placed pixel for pixel: the square carries no device pixel ratio of its own.
    glyph.setDevicePixelRatio(1.0);
    QPainter painter(&square);
    const QSize glyphPixels = glyph.size();
    painter.drawImage(QPoint(small ? 0 : (side - glyphPixels.width()) / 2, (side - glyphPixels.height()) / 2), glyph);
    return square;
}

} // namespace voltari
