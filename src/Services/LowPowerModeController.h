#pragma once

#include "Models/LowPowerModeError.h"
#include "Platform/LowPowerModeSystem.h"

#include <functional>
#include <memory>
#include <optional>

namespace voltari {

// Reads and changes the system's low power mode. Changes run one at a time on the
// controller's own worker thread, off the caller's.
class LowPowerModeController {
public:
    using Completion = std::function<void(std::optional<LowPowerModeError>)>;

    explicit LowPowerModeController(std::unique_ptr<LowPowerModeSystem> system);
    ~LowPowerModeController();
    LowPowerModeController(const LowPowerModeController&) = delete;
    LowPowerModeController& operator=(const LowPowerModeController&) = delete;

    // On the caller's thread, synchronously. Absent when the mode cannot be read.
    std::optional<bool> currentValue();

    // Queues the change on the controller's worker and returns at once; `completion` runs on
    // that worker with no value on success, else the error.
    void setEnabled(bool enabled, Completion completion);

private:
    std::unique_ptr<LowPowerModeSystem> m_system;
};

} // namespace voltari
