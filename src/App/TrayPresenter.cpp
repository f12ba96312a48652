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
#include "Desktop/TextStyles.h"
#include "Views/MenuBar/MenuBarBatteryImage.h"
#include "Views/MenuBar/MenuBarLabel.h"

#include <QPainter>

#include <array>
#include <string_view>

namespace voltari {

namespace {

// GNOME's 16 px slot, drawn pixel for pixel: the design scaled to 15 px spreads its one-point
// outline over two half-covered columns and leaves the bolt or plug a smudge in the fill. Rows
// and columns of a 16 px square; the last column stays empty, the air before the label.
constexpr int kSmallTop = 4;      // the body's outline, rows 4 and 11, columns 0 and 13
constexpr int kSmallBottom = 11;
constexpr int kSmallRight = 13;
constexpr int kSmallFillLeft = 2;  // the fill: rows 6 to 9, up to 10 columns from column 2
constexpr int kSmallFillColumns = 10;

// '#' is ink; each drawn with a one-pixel transparent ring around it, as the large glyph's halo.
// The bolt reaches a row past the body at both ends and cuts its outline, as in the design; the plug (prongs to
// the left, cord to the right) keeps inside it, so its ring falls in the gap before the fill.
constexpr std::array<std::string_view, 10> kSmallBolt{{
    "....##",
    "...##.",
    "..##..",
    ".##...",
    "######",
    "...##.",
    "..##..",
    ".##...",
    "##....",
    "#.....",
}};
constexpr int kSmallBoltLeft = 4;
constexpr std::array<std::string_view, 4> kSmallPlug{{
    "######..",
    "..######",
    "..######",
    "######..",
}};
constexpr int kSmallPlugLeft = 2;
constexpr int kSmallPlugTop = 6;

int smallFillColumns(std::int64_t level)
{
    const std::string_view body = MenuBarBatteryImage::bodySymbolName(level);
    if (body == "battery.0percent") {
        return 0;
    }
    if (body == "battery.25percent") {
        return 3;
    }
    if (body == "battery.50percent") {
        return 5;
    }
    if (body == "battery.75percent") {
        return 8;
    }
    return kSmallFillColumns;
}

template <std::size_t Rows>
void drawSmallAccessory(QImage& image, const std::array<std::string_view, Rows>& rows, int left, int top, QRgb ink)
{
    const auto inked = [&](int x, int y) {
        return y >= 0 && y < int(Rows) && x >= 0 && x < int(rows[std::size_t(y)].size()) &&
               rows[std::size_t(y)][std::size_t(x)] == '#';
    };
    const int width = int(rows[0].size());
    for (int y = -1; y <= int(Rows); ++y) {
        for (int x = -1; x <= width; ++x) {
            const QPoint at(left + x, top + y);
            if (!image.rect().contains(at)) {
                continue;
            }
            if (inked(x, y)) {
                image.setPixel(at, ink);
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (inked(x + dx, y + dy)) {
                        image.setPixel(at, 0);
                    }
                }
            }
        }
    }
}

// The sliver of an empty battery at 16 px: two columns of the fill (kSliverRect above that).
constexpr int kSmallSliverColumns = 2;

QImage smallGlyph(const BatterySnapshot& snapshot, QRgb color, int side, std::optional<QRgb> sliver)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRgb ink = qRgba(qRed(color), qGreen(color), qBlue(color), 255);
    const int offset = (side - 16) / 2;  // a larger small slot: the same drawing, centred
    const auto set = [&](int x, int y) { image.setPixel(x, y + offset, ink); };
    for (int x = 1; x < kSmallRight; ++x) {  // the corners left out: rounded at this size
        set(x, kSmallTop);
        set(x, kSmallBottom);
    }
    for (int y = kSmallTop + 1; y < kSmallBottom; ++y) {
        set(0, y);
        set(kSmallRight, y);
    }
    for (int y = 6; y <= 9; ++y) {
        set(kSmallRight + 1, y);  // the terminal
    }
    const int fill = smallFillColumns(snapshot.level);
    for (int y = 6; y <= 9; ++y) {
        for (int x = kSmallFillLeft; x < kSmallFillLeft + fill; ++x) {
            set(x, y);
        }
    }
    if (fill == 0 && sliver) {
        const QRgb sliverInk = qRgba(qRed(*sliver), qGreen(*sliver), qBlue(*sliver), 255);
        for (int y = 6; y <= 9; ++y) {
            for (int x = kSmallFillLeft; x < kSmallFillLeft + kSmallSliverColumns; ++x) {
                image.setPixel(x, y + offset, sliverInk);
            }
        }
    }
    switch (MenuBarBatteryImage::accessory(snapshot)) {
    case MenuBarBatteryImage::Accessory::bolt:
        drawSmallAccessory(image, kSmallBolt, kSmallBoltLeft, kSmallTop - 1 + offset, ink);
        break;
    case MenuBarBatteryImage::Accessory::plug:
        drawSmallAccessory(image, kSmallPlug, kSmallPlugLeft, kSmallPlugTop + offset, ink);
        break;
    case MenuBarBatteryImage::Accessory::none:
        break;
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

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

std::optional<QRgb> TrayPresenter::sliverColor(const QPalette& panel) const
{
    return sliverColor(m_monitor.snapshot(), m_monitor.hasBattery(), glyphColor(panel), panel);
}

std::optional<QRgb> TrayPresenter::sliverColor(const BatterySnapshot& snapshot, bool hasBattery, QRgb glyph,
                                               const QPalette& panel)
{
    // Where the platforms warn of a low battery (upower's and Windows' 10 %), on battery.
    constexpr std::int64_t kLowLevel = 10;
    if (!hasBattery || MenuBarBatteryImage::bodySymbolName(snapshot.level) != "battery.0percent") {
        return std::nullopt;
    }
    if (snapshot.level <= kLowLevel && !snapshot.isConnectedToPower && !snapshot.isCharging) {
        return lowBatteryColor(panel).rgba();
    }
    return glyph;
}

QImage TrayPresenter::renderGlyph(const BatterySnapshot& snapshot, QRgb color, int side, std::optional<QRgb> sliver)
{
    // Below the design width the glyph is drawn for its size against the square's leading
    // edge: the host sets its label right after the picture (GNOME, 16 px), and the last column
    // is the air between glyph and first digit.
    if (side >= 16 && side < int(MenuBarBatteryImage::kWidth)) {
        return smallGlyph(snapshot, color, side, sliver);
    }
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
    const QPoint origin(small ? 0 : (side - glyphPixels.width()) / 2, (side - glyphPixels.height()) / 2);
    painter.drawImage(origin, glyph);
    if (sliver && MenuBarBatteryImage::accessory(snapshot) == MenuBarBatteryImage::Accessory::none) {
        const double scale = double(glyphPixels.width()) / MenuBarBatteryImage::kWidth;
        const QRectF& kSliverRect = MenuBarBatteryImage::kSliverRect;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(*sliver));
        const QRectF rect(origin.x() + kSliverRect.x() * scale, origin.y() + kSliverRect.y() * scale,
                          kSliverRect.width() * scale, kSliverRect.height() * scale);
        painter.drawRoundedRect(rect, 0.8 * scale, 0.8 * scale);
    }
    return square;
}

} // namespace voltari
