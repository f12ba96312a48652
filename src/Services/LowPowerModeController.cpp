#include "Services/LowPowerModeController.h"

namespace voltari {

LowPowerModeController::LowPowerModeController(std::unique_ptr<LowPowerModeSystem> system)
    : m_system(std::move(system))
{
}

LowPowerModeController::~LowPowerModeController() = default;

std::optional<bool> LowPowerModeController::currentValue()
{
    return m_system->currentValue();
}

void LowPowerModeController::setEnabled(bool enabled, Completion completion)
{
    // placeholder until the serial worker lands: runs on the caller's thread
    completion(m_system->setEnabled(enabled));
}

} // namespace voltari
