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
#include <vector>

namespace voltari {

namespace {

// The small sizes every host uses at scale 1, drawn pixel for pixel: the design scaled to
// 15 px spread its one-point outline over two half-covered columns (GNOME's 16 px slot) and the
// 22 px one over two rows at 188–216 of 255 (XFCE, Plasma, sway), and left the bolt or plug a
// smudge in the fill. Rows and columns of a square of `side`; the last column stays empty, the
// air before GNOME's label.
//
// '#' is ink; each accessory is drawn with a one-pixel transparent ring around it, as the large
// glyph's halo. The bolt reaches a row past the body at both ends and cuts its outline, as in the
// design; the plug (prongs to the left, cord to the right) keeps inside it, so its ring falls in
// the gap before the fill.
struct PixelLayout {
    int side;
    int top, bottom, right;             // the body's outline: rows top and bottom, columns 0 and right
    int terminalTop, terminalBottom;    // the terminal's rows, in the columns after `right`
    int terminalColumns;
    int fillTop, fillBottom, fillLeft;  // the fill's rows and first column
    std::array<int, 5> fillColumns;     // empty, quarter, half, three quarters, full
    int sliverColumns;                  // an empty battery's sliver
    std::vector<std::string_view> bolt;
    int boltLeft, boltTop;
    std::vector<std::string_view> plug;
    int plugLeft, plugTop;
};

const PixelLayout& pixelLayout(int side)
{
    static const PixelLayout sixteen{
        16, 4, 11, 13, 6, 9, 1, 6, 9, 2, {0, 3, 5, 8, 10}, 2,
        {"....##", "...##.", "..##..", ".##...", "######", "...##.", "..##..", ".##...", "##....", "#....."},
        4, 3,
        {"######..", "..######", "..######", "######.."},
        2, 6,
    };
    static const PixelLayout twentyTwo{
        22, 5, 16, 18, 9, 12, 2, 7, 14, 2, {0, 4, 8, 11, 15}, 2,
        {"......##", ".....###", "....###.", "...###..", "..###...", ".#######", "########", "#######.",
         "...###..", "..###...", ".###....", "###.....", "##......", "#......."},
        5, 4,
        {"...######...", "#########...", "...#########", "...#########", "#########...", "...######..."},
        3, 8,
    };
    return side < 22 ? sixteen : twentyTwo;
}

int pixelFillColumns(const PixelLayout& layout, std::int64_t level)
{
    const std::string_view body = MenuBarBatteryImage::bodySymbolName(level);
    constexpr std::array<std::string_view, 5> kSteps{"battery.0percent", "battery.25percent", "battery.50percent",
                                                     "battery.75percent", "battery.100percent"};
    for (std::size_t step = 0; step < kSteps.size(); ++step) {
        if (body == kSteps[step]) {
            return layout.fillColumns[step];
        }
    }
    return 0;
}

void drawPixelAccessory(QImage& image, const std::vector<std::string_view>& rows, int left, int top, QRgb ink)
{
    const auto inked = [&](int x, int y) {
        return y >= 0 && y < int(rows.size()) && x >= 0 && x < int(rows[std::size_t(y)].size()) &&
               rows[std::size_t(y)][std::size_t(x)] == '#';
    };
    const int width = int(rows[0].size());
    for (int y = -1; y <= int(rows.size()); ++y) {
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

QImage pixelGlyph(const BatterySnapshot& snapshot, QRgb color, int side, std::optional<QRgb> sliver)
{
    const PixelLayout& layout = pixelLayout(side);
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRgb ink = qRgba(qRed(color), qGreen(color), qBlue(color), 255);
    // A slot larger than the drawing: the same drawing, centred.
    const int offset = (side - layout.side) / 2;
    const int left = side < 22 ? 0 : offset;  // GNOME's label follows the 16 px drawing at once
    const auto set = [&](int x, int y, QRgb rgb) { image.setPixel(x + left, y + offset, rgb); };
    for (int x = 1; x < layout.right; ++x) {  // the corners left out: rounded at this size
        set(x, layout.top, ink);
        set(x, layout.bottom, ink);
    }
    for (int y = layout.top + 1; y < layout.bottom; ++y) {
        set(0, y, ink);
        set(layout.right, y, ink);
    }
    for (int y = layout.terminalTop; y <= layout.terminalBottom; ++y) {
        for (int x = 1; x <= layout.terminalColumns; ++x) {
            set(layout.right + x, y, ink);
        }
    }
    const int fill = pixelFillColumns(layout, snapshot.level);
    const int columns = fill == 0 && sliver ? layout.sliverColumns : fill;
    const QRgb fillInk = fill == 0 && sliver ? qRgba(qRed(*sliver), qGreen(*sliver), qBlue(*sliver), 255) : ink;
    for (int y = layout.fillTop; y <= layout.fillBottom; ++y) {
        for (int x = layout.fillLeft; x < layout.fillLeft + columns; ++x) {
            set(x, y, fillInk);
        }
    }
    switch (MenuBarBatteryImage::accessory(snapshot)) {
    case MenuBarBatteryImage::Accessory::bolt:
        drawPixelAccessory(image, layout.bolt, layout.boltLeft + left, layout.boltTop + offset, ink);
        break;
    case MenuBarBatteryImage::Accessory::plug:
        drawPixelAccessory(image, layout.plug, layout.plugLeft + left, layout.plugTop + offset, ink);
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
    const BatterySnapshot& snapshot = m_monitor.snapshot();
    const MenuBarPreferences preferences = m_preferences.menuBarPreferences();
    PanelTexts panel = panelTexts(snapshot, m_monitor.hasBattery(), preferences);
    if (!m_monitor.hasBattery()) {
        // No label, as GNOME's own indicator hides without a battery; the tooltip, title and
        // spoken text still say "No battery".
        return {std::nullopt, QString(), panel.accessibilityText, panel.stateText, QString()};
    }
    // The guide reserves only the fields the label shows: with no watts reading (on some
    // chargers) "100% · 000 W" left GNOME's item about 100 px of blank beside "87%".
    MenuBarPreferences shown = preferences;
    shown.showsPowerUsage = preferences.showsPowerUsage && snapshot.systemWatts.has_value();
    return {panel.statusText, panelReservedText(shown), panel.accessibilityText, panel.stateText, panel.timeText};
}

QString TrayPresenter::plainToolTip() const
{
    const TrayTexts current = texts();
    return panelToolTip(current.statusText, current.accessibilityText, current.stateText, current.timeText).plainText();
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
    // A low battery turns the whole glyph red, as the desktops' own battery applets do (XFCE's
    // power manager, Plasma's and GNOME's turn their icon red, outline and all): a red sliver
    // inside a dark outline was 16 pixels of 22 × 12 and did not read as a warning beside them.
    if (isLow(m_monitor.snapshot(), m_monitor.hasBattery())) {
        return lowBatteryColor(panel).rgba();
    }
    const MenuBarLabel label(m_monitor.snapshot(), m_preferences.menuBarPreferences());
    return label.statusTextColor(panel).rgba();
}

bool TrayPresenter::isLow(const BatterySnapshot& snapshot, bool hasBattery)
{
    // Where the platforms warn of a low battery (upower's and Windows' 10 %), on battery.
    constexpr std::int64_t kLowLevel = 10;
    return hasBattery && snapshot.level <= kLowLevel && !snapshot.isConnectedToPower && !snapshot.isCharging;
}

std::optional<QRgb> TrayPresenter::sliverColor(const QPalette& panel) const
{
    return sliverColor(m_monitor.snapshot(), m_monitor.hasBattery(), glyphColor(panel), panel);
}

std::optional<QRgb> TrayPresenter::sliverColor(const BatterySnapshot& snapshot, bool hasBattery, QRgb glyph,
                                               const QPalette& panel)
{
    if (!hasBattery || MenuBarBatteryImage::bodySymbolName(snapshot.level) != "battery.0percent") {
        return std::nullopt;
    }
    if (isLow(snapshot, hasBattery)) {
        return lowBatteryColor(panel).rgba();
    }
    return glyph;
}

QImage TrayPresenter::renderGlyph(const BatterySnapshot& snapshot, QRgb color, int side, std::optional<QRgb> sliver)
{
    // The small sizes, drawn pixel for pixel: 16 to 21 px against the square's leading edge
    // (the host sets its label right after the picture, GNOME, 16 px; the last column is the air
    // between glyph and first digit), 22 to 31 px centred.
    if (side >= 16 && side < 32) {
        return pixelGlyph(snapshot, color, side, sliver);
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
