// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "CompositionRoot.h"
#include "PanelLine.h"
#include "ViewModels/BatteryMonitor.h"

#include <QString>

#include <functional>
#include <optional>

class QCoreApplication;

namespace voltari {
class TerminationSignals;
}

namespace voltari::cli {

struct PanelOutputOptions {
    bool waybar = false;                 // JSON for waybar; else the plain line
    std::optional<PanelFormat> format;   // else the tray label's text
    std::optional<long long> count;      // lines before exiting; none: as long as the panel reads
    MachineRoots roots;
    std::chrono::milliseconds interval = BatteryMonitor::kRefreshInterval;
};

// Prints one line per refresh (every `interval`, the first at once) until `count` lines, a
// termination signal, or a failed write (the panel closed the pipe). Reads the battery alone,
// and processes only where the format asks for {apps}. The two panel switches are read from
// the user's preference file at every refresh, so a change in the settings window shows at the
// next line. `print` writes a line (with its newline) and says whether it could.
int runPanelOutput(QCoreApplication& app, TerminationSignals& termination, const PanelOutputOptions& options,
                   const std::function<bool(const QString&)>& print);

// The two panel switches (and the highlight) as the user's preference file has them now.
MenuBarPreferences currentPanelPreferences();

} // namespace voltari::cli
