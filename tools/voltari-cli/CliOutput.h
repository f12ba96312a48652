#pragma once

#include "ViewModels/BatteryMonitor.h"

#include <QString>

namespace voltari::cli {

// What one refresh of the monitor shows, as the terminal text and as one JSON line.
QString refreshText(const BatteryMonitor& monitor);
QString refreshJson(const BatteryMonitor& monitor);

} // namespace voltari::cli
