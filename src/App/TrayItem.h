// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QRect>

#include <memory>
#include <optional>

namespace voltari {

class BatteryMonitor;
class PreferenceStore;

// Voltari's item in the desktop's status area: the battery glyph with "87% · 13 W" beside it
// where the host draws a label, the same text in the tooltip, and a small menu.
//
// On Linux it is a StatusNotifierItem of our own (with the label extension) registered with
// the session's org.kde.StatusNotifierWatcher; where no watcher is present but an XEmbed tray
// is, a QSystemTrayIcon (glyph and tooltip) stands in. `host()` says which one shows it, and
// `hostChanged` follows watchers and trays coming and going, so the shell can open a plain
// window while there is no host and hand over to the item when one appears.
//
// The item reads the monitor's snapshot and the three menu bar preferences and rebuilds its
// content whenever one of them changes; it re-sends to the host only what changed. It never
// refreshes the monitor or starts its loop itself: the shell does, on `activated` and on the
// first `hostChanged` to a host.
class TrayItem : public QObject {
    Q_OBJECT

public:
    enum class Host {
        None,            // nothing shows the item: no watcher with a host, no XEmbed tray
        StatusNotifier,  // a StatusNotifierWatcher with a registered host (GNOME, Plasma, XFCE)
        XEmbed,          // only an XEmbed system tray (trayer, stalonetray, older panels)
    };
    Q_ENUM(Host)

    // Uses the session bus.
    TrayItem(BatteryMonitor& monitor, PreferenceStore& preferences, QObject* parent = nullptr);
    // Uses `bus` (tests run a private bus).
    TrayItem(BatteryMonitor& monitor, PreferenceStore& preferences, const QDBusConnection& bus,
             QObject* parent = nullptr);
    ~TrayItem() override;

    // Puts the item up: exports it, registers it with the watcher (again whenever the
    // watcher's owner changes) or shows the XEmbed icon, and starts following hosts.
    // Emits hostChanged once the first answer is known (before returning when it is).
    void show();
    // Takes it down (quitting): unregisters from the bus, hides the fallback icon, stops
    // following hosts. host() is None afterwards; no hostChanged is emitted.
    void hide();

    Host host() const;
    // Where the item was last clicked (or, in an XEmbed tray, where its icon is); null when
    // the host has told nothing.
    QRect lastAnchor() const;
    // The activation token the host sent with the latest click, once: the window shown in
    // answer takes it (see showActivated).
    std::optional<QString> takeActivationToken();
    // Whether that host draws the item's label beside the glyph: only the AppIndicator hosts of
    // GNOME and Unity read it; XFCE, Plasma, waybar and XEmbed trays show the glyph and tooltip.
    bool drawsLabel() const;
    static bool drawsLabel(Host host, const QString& currentDesktop);
    // Whether the item names a symbolic icon of its own (IconName in IconThemePath) beside its
    // pixmaps, for hosts that prefer the name: Plasma on a scaled screen, which draws it sharp at
    // any panel size. At scale 1 Plasma gets the pixmaps: its 22 px slot then shows the picture
    // drawn pixel for pixel for it, where the SVG's outline fell between pixels (a grey smear
    // over two rows: 157 soft pixels in the glyph's box in Breeze Light, against 4). GNOME
    // Shell's AppIndicator host would recolour it, but scales it to its 16 px slot, where the
    // pixmap drawn pixel for pixel for that size reads better (the plug blurs in the SVG), so
    // it keeps the pixmaps. XFCE 4.18 recolours too, but with the colours from before a switch
    // of its panel's dark mode (seen in 4.18.2: it reloads the icon on our NewIcon, seemingly
    // before it restyles, and not again), so it keeps them too, as do the wlroots bars.
    static bool namesSymbolicIcon(const QString& currentDesktop, double devicePixelRatio);
    // The pixmap sizes the item sends on this desktop at this device pixel ratio.
    static QList<int> pixmapSides(const QString& currentDesktop, double devicePixelRatio);

signals:
    // A primary click on the item (Activate, a click on the XEmbed icon): toggle the
    // dashboard. `anchor` is where to place it, in device-independent screen coordinates:
    // the item's geometry when the host tells it (XEmbed), else a 1 × 1 rectangle at the
    // click point the host sent, else a null rectangle (the host sent none, or nonsense).
    void activated(const QRect& anchor);
    // "Open Dashboard" in the item's menu: show the dashboard (never hides it).
    void dashboardRequested(const QRect& anchor);
    // "History…" in the item's menu.
    void historyRequested();
    // "Settings…" in the item's menu.
    void settingsRequested();
    // "Quit Voltari" in the item's menu.
    void quitRequested();
    // The host is about to show the item's menu (a click on the item where it has one): a
    // popup of ours makes way for it.
    void menuOpening();
    // The host that shows the item changed (see Host).
    void hostChanged(voltari::TrayItem::Host host);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace voltari
