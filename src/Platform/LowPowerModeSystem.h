#pragma once

#include "Models/LowPowerModeError.h"

#include <optional>

namespace voltari {

// The operating system's low power mode: read it, change it. Both calls block until the
// system has answered.
class LowPowerModeSystem {
public:
    virtual ~LowPowerModeSystem() = default;

    // Absent when the mode cannot be read.
    virtual std::optional<bool> currentValue() = 0;
    // No value on success.
    virtual std::optional<LowPowerModeError> setEnabled(bool enabled) = 0;
};

} // namespace voltari
