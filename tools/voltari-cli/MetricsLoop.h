// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "OpenMetrics.h"
#include "ViewModels/BatteryMonitor.h"

#include <QString>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

class QCoreApplication;

namespace voltari {
class TerminationSignals;
}

namespace voltari::cli {

struct MetricsOptions {
    std::optional<std::filesystem::path> textfile;  // none: standard output
    std::size_t shownApplications = ApplicationEnergyLedger::kDefaultShown;
    std::optional<long long> count;                  // expositions before exiting
    bool labelsUsers = false;                        // --all-users: a `user` label on applications
};

// One exposition per refresh (OpenMetrics.h), on standard output through `print` or into the
// textfile, until `count`, a termination signal or a failed write (status 1, said on standard
// error for the file). A signal removes the textfile, so that node_exporter stops serving
// readings nobody updates; a run that ends after `count` leaves it.
int runMetricsOutput(QCoreApplication& app, TerminationSignals& termination, BatteryMonitor& monitor,
                     const MetricsOptions& options, const std::function<bool(const QString&)>& print);

} // namespace voltari::cli
