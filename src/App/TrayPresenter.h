// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "App/TrayContent.h"

#include <QImage>
#include <QObject>
#include <QRgb>

#include <optional>

namespace voltari {

class BatteryMonitor;
struct BatterySnapshot;
class PreferenceStore;

// What the tray item shows, from the monitor's snapshot and the three menu bar preferences:
// the label's texts and the glyph. Announces `changed` whenever one of its inputs changes;
// the item then rebuilds and re-sends only what differs.
class TrayPresenter : public QObject {
    Q_OBJECT

public:
    TrayPresenter(BatteryMonitor& monitor, PreferenceStore& preferences, QObject* parent = nullptr);

    const BatterySnapshot& snapshot() const;
    TrayTexts texts() const;
    // The tooltip as plain text, for the XEmbed icon.
    QString plainToolTip() const;
    // The drain warning is on: the glyph is yellow, the symbolic icon's paths are "warning".
    bool isDrainHighlighted() const;
    // The glyph's colour on a panel of this shade: the label's text colour, yellow while the
    // drain is highlighted, the low battery's red (4.5:1 on the panel) while low.
    QRgb glyphColor(PanelShade shade) const;
    // The same on a panel of these colours (window and window text).
    QRgb glyphColor(const QPalette& panel) const;
    // The colour of the sliver an empty battery's glyph shows, so it never looks like no
    // battery (the bare outline): the low battery's red at 10 % and below on battery, else the
    // glyph's colour; absent without a battery or above the empty step.
    std::optional<QRgb> sliverColor(const QPalette& panel) const;
    static std::optional<QRgb> sliverColor(const BatterySnapshot& snapshot, bool hasBattery, QRgb glyph,
                                           const QPalette& panel);
    // Low: 10 % or less on battery, where upower warns.
    static bool isLow(const BatterySnapshot& snapshot, bool hasBattery);
    // The snapshot's glyph centred in a transparent square of `side` pixels, in `color`, with
    // the empty step's sliver in `sliver` where given.
    static QImage renderGlyph(const BatterySnapshot& snapshot, QRgb color, int side,
                              std::optional<QRgb> sliver = std::nullopt);

signals:
    void changed();

private:
    BatteryMonitor& m_monitor;
    PreferenceStore& m_preferences;
};

} // namespace voltari
