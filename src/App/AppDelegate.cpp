// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/AppDelegate.h"

#include "App/DashboardWindow.h"
#include "App/LaunchOptions.h"
#include "ViewModels/BatteryMonitor.h"

namespace voltari {

AppDelegate::AppDelegate(BatteryMonitor& monitor, DashboardFactory makeDashboard, QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_makeDashboard(std::move(makeDashboard))
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching(const std::vector<std::string>& arguments)
{
    if (hasPreviewWindowOption(arguments)) {
        showPreviewWindow();
    }
    // Otherwise nothing opens: the tray item is the application's only presence.
}

void AppDelegate::showPreviewWindow()
{
    if (!m_previewWindow) {
        m_previewWindow = std::make_unique<DashboardWindow>(DashboardWindow::Role::preview, m_monitor, m_makeDashboard());
        connect(m_previewWindow.get(), &DashboardWindow::settingsRequested, this, &AppDelegate::settingsRequested);
        connect(m_previewWindow.get(), &DashboardWindow::closed, this, &AppDelegate::previewWindowClosed);
    }
    m_previewWindow->present();
    // From the event loop, as the tray item's start of the loop is; run() returns at once while
    // a loop already runs.
    QMetaObject::invokeMethod(&m_monitor, &BatteryMonitor::run, Qt::QueuedConnection);
}

} // namespace voltari
