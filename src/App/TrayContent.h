// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "App/StatusNotifierItem.h"
#include "Desktop/PanelText.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>

namespace voltari {

// The texts of the menu bar label for one snapshot and the current preferences.
struct TrayTexts {
    std::optional<QString> statusText;  // "87% · 13 W"; absent when there is nothing to show
    QString reservedStatusText;         // "100% · 000 W"; empty when both parts are off
    QString accessibilityText;          // "Battery 87 percent, Charging"
    QString stateText;                  // "Charging"
    QString timeText;                   // "1:05 until full"; empty where none applies
};

// The status text padded with figure spaces (U+2007) to the guide's length, so a host that
// ignores the guide (GNOME's) still keeps the label's width while digits come and go: digits
// are as wide as a figure space in the panel fonts. A status text that is absent while the
// guide is not becomes blank space of the guide's width; a text longer than the guide stays
// as it is.
QString paddedTrayLabel(const std::optional<QString>& statusText, const QString& guide);

// The item's texts for the protocol: the label and guide, "Voltari" as its title, the
// accessibility text as icon description, the tooltip (panelToolTip: the status text over the
// state and the time).
StatusNotifierContent statusNotifierContent(const TrayTexts& texts, StatusNotifierPixmaps pixmaps);

// What the panel behind the item looks like.
enum class PanelShade { Light, Dark };

struct PanelShadeInputs {
    QString currentDesktop;             // XDG_CURRENT_DESKTOP
    std::optional<uint> colorScheme;    // org.freedesktop.appearance color-scheme: 0 none, 1 dark, 2 light
    QString gtkTheme;                   // GTK_THEME
    std::optional<int> windowLightness; // the application palette's window colour, 0–255
    std::optional<bool> xfcePanelDarkMode;  // xfconf xfce4-panel /panels/dark-mode
    // Plasma's panel as its style (plasmarc) or, for the default style, the colour scheme
    // (kdeglobals) paints it; only on Plasma sessions.
    std::optional<QColor> plasmaPanelText = std::nullopt;
    std::optional<QColor> plasmaPanelBackground = std::nullopt;
    // What XFCE's panel paints: its own colour (background-style 1), else the GTK theme it
    // really loads (xsettings' theme name and its dark mode, as GTK resolves them).
    std::optional<QColor> xfcePanelBackground = std::nullopt;
    std::optional<bool> xfcePanelThemeIsDark = std::nullopt;
    // The GTK theme the desktop's windows load (GTK_THEME, else xsettings' or settings.ini's name
    // with settings.ini's gtk-application-prefer-dark-theme), as GTK resolves it.
    std::optional<bool> gtkWindowThemeIsDark = std::nullopt;
    // On wlroots sessions, what the bar paints behind its tray (waybar's stylesheet).
    std::optional<QColor> barBackground = std::nullopt;
};

// GNOME Shell's top bar is dark in its light and dark styles alike; XFCE's panel is what it
// paints: its own colour where the user set one, else the GTK theme it loads (its "dark mode"
// only picks a dark variant the theme has; until the theme is known, the mode alone). Elsewhere the panel
// follows the desktop's colour scheme (the portal's setting, then a dark GTK theme named in
// the environment, then the palette the platform theme gave us); without any hint, light.
// Plasma's panel colours, when read, decide before the portal: a dark Plasma style over a
// light scheme is a dark panel. wlroots compositors (sway, Hyprland, river, Wayfire, labwc)
// bring no panel of their own; the bars run there (waybar, swaybar, yambar) are dark unless
// restyled (a colour read from the bar's style decides), whatever the portal says about windows.
PanelShade panelShade(const PanelShadeInputs& inputs);

// True when XDG_CURRENT_DESKTOP names a wlroots compositor (sway, Hyprland, river, Wayfire,
// labwc), whose trays are those of the bars run there (waybar, swaybar, yambar).
bool isWlrootsSession(const QString& currentDesktop);

// The colours of such a panel as a palette (window and window text), for the colour rules
// of the label: the glyph takes the label's text colour, white on dark, a dark grey on light,
// and the drain warning's yellow when the text would be highlighted, because hosts draw the
// label text in their own colour and only the glyph can carry the warning.
QPalette panelPalette(PanelShade shade);
// The panel's own colours where they are known (Plasma, XFCE's own colour, waybar's style),
// else those of its shade; on a known background the glyph is black where the dark grey falls
// below 4.5:1.
QPalette panelPalette(const PanelShadeInputs& inputs);

// Whether Voltari's windows are dark, as the windows beside them are: a GTK_THEME forced on the
// session, else the portal's colour scheme (GNOME's Dark Style), else the GTK theme. Absent where
// the desktop says nothing, and on Plasma, whose colours reach Qt's palette on their own.
std::optional<bool> windowsAreDark(const PanelShadeInputs& inputs);

} // namespace voltari
