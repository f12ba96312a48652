// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "App/TrayContent.h"

#include <QDBusConnection>
#include <QColor>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>

#include <memory>
#include <optional>

namespace voltari {

class PlasmaColorWatcher;
class WaybarStyleWatcher;

// Follows what tells the panel's shade: the desktop's colour scheme (the settings portal),
// XFCE's panel dark mode (xfconf), Plasma's panel colours (its settings files, on Plasma
// sessions) and the application palette, and announces `changed` when
// one of them does. Every read is asynchronous.
class PanelShadeSource : public QObject {
    Q_OBJECT

public:
    explicit PanelShadeSource(QDBusConnection bus, QObject* parent = nullptr);
    ~PanelShadeSource() override;

    // Subscribes and reads the current values; `changed` follows as they arrive.
    void start();
    void stop();

    PanelShadeInputs inputs() const;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
    void onXfconfPropertyChanged(const QString& channel, const QString& property, const QDBusVariant& value);

private:
    void readColorScheme();
    void readXfcePanelDarkMode();
    void readXfconf(const QString& channel, const QString& property);
    void takeXfconfValue(const QString& channel, const QString& property, const QVariant& value);
    // Which GTK themes the panel (the theme name and its dark mode) and the desktop's windows
    // (the name and settings.ini's dark preference) load: off the UI thread.
    void resolveGtkThemes();

    QDBusConnection m_bus;
    bool m_isStarted = false;
    // The desktop and GTK theme the session started with (the environment does not change).
    const PanelShadeInputs m_environment;
    std::optional<uint> m_colorScheme;
    std::optional<bool> m_xfcePanelDarkMode;
    std::optional<QString> m_xsettingsThemeName;  // xfconf xsettings /Net/ThemeName
    std::optional<int> m_xfcePanelBackgroundStyle;
    std::optional<QColor> m_xfcePanelBackgroundColor;
    std::optional<bool> m_xfcePanelThemeIsDark;
    std::optional<bool> m_gtkWindowThemeIsDark;
    bool m_isXfce = false;
    bool m_resolvingTheme = false;
    bool m_resolveAgain = false;
    std::unique_ptr<PlasmaColorWatcher> m_plasmaColors;
    // On wlroots sessions: waybar's stylesheet, while waybar owns the watcher name.
    void readTrayHostPid();
    std::unique_ptr<WaybarStyleWatcher> m_waybarStyle;
    QDBusServiceWatcher* m_trayHostWatcher = nullptr;
};

} // namespace voltari
