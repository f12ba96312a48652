// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "App/PopupPlacement.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QScreen;

namespace voltari {

class BatteryMonitor;
class DashboardView;
class OutsideClickCatcher;
class PopupEdge;

// A window around the dashboard, in one of three roles:
// - popup: frameless beside the tray item with a one-pixel edge in the palette's mid colour,
//   sized by the dashboard, closed by a click outside it, when it loses focus, or on Escape
//   (see PopupKind for how, per session);
// - standalone: the ordinary window "Voltari" where no tray host shows the item;
// - preview: the ordinary window "Voltari Preview" of --preview-window.
// Popup and standalone window ask the monitor for one refresh each time they are shown, so they
// open with fresh numbers; the preview window does not. The ordinary windows are 380 × 550 and
// not resizable.
class DashboardWindow : public QWidget {
    Q_OBJECT

public:
    enum class Role { popup, standalone, preview };

    static constexpr QSize kWindowSize{380, 550};

    // Takes `dashboard` as its content.
    DashboardWindow(Role role, BatteryMonitor& monitor, DashboardView* dashboard, QWidget* parent = nullptr);
    ~DashboardWindow() override;

    Role role() const { return m_role; }
    DashboardView& dashboard() const { return *m_dashboard; }

    // Popup: shows it beside `anchor` (a null rectangle: at the cursor), on that screen, with
    // the activation token of the click that asked for it (see showActivated).
    void showAt(const QRect& anchor, const std::optional<QString>& activationToken = std::nullopt);
    // Ordinary windows: shows it centred on the screen (first time) and in front.
    void present();
    // Popup: covers the screens but for itself, while it is open, with a clear window. XWayland
    // hears of a click only on an X11 window, so on sway a click on the bare desktop (or on a
    // bar in the bottom layer) would otherwise never reach the popup; this way it does.
    void setCoversScreenWhileOpen(bool covers) { m_coversScreen = covers; }

signals:
    // The dashboard's settings button.
    void settingsRequested();
    void closed();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Role m_role;
    BatteryMonitor& m_monitor;
    DashboardView* m_dashboard = nullptr;
    bool m_placed = false;
    QWidget* m_edge = nullptr;  // the popup's edge
    bool m_coversScreen = false;
    PopupKind m_kind;
    std::unique_ptr<OutsideClickCatcher> m_catcher;  // while the popup is shown, where one is needed
};

// Moves a top-level window, at its current size, to the centre of the screen's usable area.
void moveToScreenCentre(QWidget& window, QScreen* screen);

} // namespace voltari
