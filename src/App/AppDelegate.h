// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QObject>

#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace voltari {

class BatteryMonitor;
class DashboardView;
class DashboardWindow;

// The launch-time decision and the preview window. Without options Voltari lives in the tray
// only; with --preview-window it also shows the dashboard in an ordinary window.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // Builds a dashboard exactly as the tray item's popup gets one.
    using DashboardFactory = std::function<DashboardView*()>;

    AppDelegate(BatteryMonitor& monitor, DashboardFactory makeDashboard, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Once, after launch, with the process's whole argument list (the program path included).
    void applicationDidFinishLaunching(const std::vector<std::string>& arguments);

    // Opens the preview window, "Voltari Preview", 380 × 550, centred and in front, and starts
    // the monitor's loop (a loop already running is left alone). Asked again, it brings the
    // same window back.
    void showPreviewWindow();
    // Absent until showPreviewWindow(); closing the window keeps it for the next request.
    DashboardWindow* previewWindow() const { return m_previewWindow.get(); }

signals:
    // The preview window's settings button.
    void settingsRequested();
    void previewWindowClosed();

private:
    BatteryMonitor& m_monitor;
    DashboardFactory m_makeDashboard;
    std::unique_ptr<DashboardWindow> m_previewWindow;
};

} // namespace voltari
