// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace voltari {

// A GTK 3 theme as a program asks for it: a name and whether it prefers the dark variant
// (gtk-application-prefer-dark-theme, xfce4-panel's dark mode, GTK_THEME's ":dark").
struct GtkThemeRequest {
    QString name;
    bool prefersDark = false;

    bool operator==(const GtkThemeRequest& other) const = default;
};

// The theme GTK 3 really draws with for `request`, and whether it is dark.
struct LoadedGtkTheme {
    QString name;
    bool isDark = false;

    bool operator==(const LoadedGtkTheme& other) const = default;
};

// GTK 3's own lookup: the built-in themes (Adwaita with its dark variant, HighContrast,
// HighContrastInverse), then <dir>/<name>/gtk-3.*/gtk[-dark].css in `themeDirs`; a missing dark
// variant falls back to the theme itself and a missing theme to Adwaita's light one, whatever
// the preference: Debian's stock xsettings name "Xfce", which GTK 3 has no theme of, so its panel
// stays light though its dark mode is on. A loaded theme is dark in its dark variant, or when its
// name says so ("Adwaita-dark", "Greybird-dark", "Arc-Dark", "HighContrastInverse"). Stats
// files: call it off the UI thread.
LoadedGtkTheme loadedGtkTheme(const GtkThemeRequest& request, const QStringList& themeDirs);

// Where GTK 3 looks for themes: $XDG_DATA_HOME/themes, ~/.themes, each of $XDG_DATA_DIRS/themes.
QStringList gtkThemeDirs();

// GTK_THEME ("Adwaita:dark", "Adwaita-dark"); absent when unset or empty.
std::optional<GtkThemeRequest> gtkThemeFromEnvironment(const QString& value);

// [Settings] of a GTK 3 settings.ini: gtk-theme-name and gtk-application-prefer-dark-theme.
struct GtkSettingsFile {
    std::optional<QString> themeName;
    std::optional<bool> prefersDark;

    bool operator==(const GtkSettingsFile& other) const = default;
};
GtkSettingsFile parseGtkSettingsFile(const QByteArray& text);

// The user's settings file ($XDG_CONFIG_HOME/gtk-3.0/settings.ini) over the system's
// (/etc/gtk-3.0/settings.ini), as GTK merges them. Reads files: off the UI thread.
GtkSettingsFile readGtkSettingsFiles();

} // namespace voltari
