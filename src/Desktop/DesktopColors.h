// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

class QFileSystemWatcher;

namespace voltari {

// The [Colors:*] groups of a KDE colour scheme as kdeglobals and the *.colors files hold it
// ("ForegroundNormal=35,38,41" under "[Colors:Window]").
struct ColorScheme {
    std::map<QString, std::map<QString, QColor>> groups;  // "Window" → "ForegroundNormal" → colour
    std::optional<QColor> color(const QString& group, const QString& key) const;
};

// The scheme in `text`; absent when it names no colour at all.
std::optional<ColorScheme> parseColorScheme(const QByteArray& text);

// The palette a Qt program gets under this scheme on Plasma: window, view, button, selection
// and tooltip colours, the shades derived from the button colour as Qt derives them.
std::optional<QPalette> paletteFromColorScheme(const ColorScheme& scheme);

// The palette of a dark GTK desktop (Adwaita's dark colours), for Voltari's windows where the
// desktop asks for dark ones and no Qt platform theme hands one out (GNOME, XFCE).
QPalette darkGtkPalette();

// What Plasma draws with, read from the user's settings files.
struct PlasmaColors {
    std::optional<QPalette> palette;      // from kdeglobals
    std::optional<QColor> panelText;      // the Plasma style's panel text colour
    std::optional<QColor> panelBackground;

    bool operator==(const PlasmaColors& other) const = default;
};

// Reads `configHome`/kdeglobals, `configHome`/plasmarc ([Theme] name, "default" when unset) and
// the style's `colors` file in the first of `dataDirs`/plasma/desktoptheme/<name> that has it. A
// style without its own colours (the default Breeze one) paints its panel in the scheme's window
// colours. Blocks on the files: call it off the UI thread.
PlasmaColors readPlasmaColors(const QString& configHome, const QStringList& dataDirs);

// True when XDG_CURRENT_DESKTOP names KDE (Qt then reads kdeglobals for its palette).
bool isPlasmaSession(const QString& currentDesktop);

// Follows the user's Plasma settings: reads them once at start() and again after each change to
// kdeglobals or plasmarc (Plasma replaces the files, so their folder is watched), off the UI
// thread, and emits `changed` on it with what it read.
class PlasmaColorWatcher : public QObject {
    Q_OBJECT

public:
    PlasmaColorWatcher(QString configHome, QStringList dataDirs, QObject* parent = nullptr);
    ~PlasmaColorWatcher() override;

    void start();
    const std::optional<PlasmaColors>& colors() const { return m_colors; }

signals:
    void changed(const voltari::PlasmaColors& colors);

private:
    void reread();

    QString m_configHome;
    QStringList m_dataDirs;
    QFileSystemWatcher* m_watcher = nullptr;
    std::optional<PlasmaColors> m_colors;
    bool m_reading = false;
    bool m_readAgain = false;
};

} // namespace voltari
