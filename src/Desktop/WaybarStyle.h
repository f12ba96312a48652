// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QFileSystemWatcher;

namespace voltari {

// The colour waybar paints behind its tray, from its stylesheet (GTK CSS): the last
// background(-color) of a rule for `#tray`, else of one for `window#waybar` (the bar), each a
// #rgb, #rrggbb, rgb(), rgba(), a colour name or an @define-color of one of these. A
// translucent tray shows the bar through it; a translucent bar counts as its own colour
// (the wallpaper under it is unknown). Absent when the sheet sets neither.
std::optional<QColor> waybarTrayBackground(const QByteArray& css);

// The stylesheet waybar 0.9 loads: style.css in the first of `configHome`/waybar,
// `home`/.config/waybar, `home`/waybar and each of `configDirs`/waybar that has one (it reads
// no other without -s); empty when none has.
QString waybarStylePath(const QString& configHome, const QString& home, const QStringList& configDirs);

// Follows waybar's stylesheet while waybar hosts the tray (the process of setTrayHostPid is
// named "waybar" in `procRoot`): reads it then and again whenever a file in the folders it may
// come from changes (with the sheets it @imports), off the UI thread, and emits `changed` when
// the tray's colour does. With
// another host (swaybar, whose tray is its bar's colour) the colour is absent.
class WaybarStyleWatcher : public QObject {
    Q_OBJECT

public:
    WaybarStyleWatcher(QString configHome, QString home, QStringList configDirs, QString procRoot = QStringLiteral("/proc"),
                       QObject* parent = nullptr);
    ~WaybarStyleWatcher() override;

    void start();
    // The process that owns the StatusNotifierWatcher name; absent while none does.
    void setTrayHostPid(std::optional<qint64> pid);
    const std::optional<QColor>& trayBackground() const { return m_trayBackground; }

signals:
    void changed();

private:
    void reread();
    QStringList folders() const;

    QString m_configHome;
    QString m_home;
    QStringList m_configDirs;
    QString m_procRoot;
    std::optional<qint64> m_hostPid;
    QFileSystemWatcher* m_watcher = nullptr;
    std::optional<QColor> m_trayBackground;
    bool m_reading = false;
    bool m_readAgain = false;
};

} // namespace voltari
