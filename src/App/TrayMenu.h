// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "App/DBusMenu.h"

#include <QDBusConnection>
#include <QMenu>
#include <QObject>
#include <QPoint>

namespace voltari {

// The item's menu, in both forms a host may show: exported as com.canonical.dbusmenu for
// StatusNotifier hosts, and as a QMenu for the XEmbed icon and hosts that only send
// ContextMenu.
class TrayMenu : public QObject {
    Q_OBJECT

public:
    // In the menu's order.
    enum Entry { OpenDashboard, History, Settings, Quit };
    Q_ENUM(Entry)

    explicit TrayMenu(QObject* parent = nullptr);
    ~TrayMenu() override;

    bool exportOn(QDBusConnection bus);
    void unexport();

    QMenu* contextMenu() { return &m_contextMenu; }
    // Pops the context menu up at `at` (screen coordinates).
    void popup(const QPoint& at);
    void close();

    const DBusMenu& dbusMenu() const { return m_dbusMenu; }

signals:
    void chosen(voltari::TrayMenu::Entry entry);
    // The host is about to show the exported menu.
    void aboutToShow();

protected:
    // Follows locale changes: both forms of the menu take the new texts (hosts are told).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();

    DBusMenu m_dbusMenu;
    QMenu m_contextMenu;
};

} // namespace voltari
