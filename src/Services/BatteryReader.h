#pragma once

#include "Models/BatterySnapshot.h"
#include "Platform/BatteryRegistry.h"
#include "Platform/SMCDriver.h"
#include "Services/SMCReader.h"

#include <memory>

namespace voltari {

// One BatterySnapshot per call, picked and converted from the battery registry's properties,
// the providing power source and the SMC temperature. Never fails.
class BatteryReader {
public:
    BatteryReader(std::unique_ptr<BatteryRegistry> registry, std::unique_ptr<SMCDriver> smcDriver);

    BatterySnapshot read();

private:
    std::unique_ptr<BatteryRegistry> m_registry;
    SMCReader m_smcReader;
};

} // namespace voltari
