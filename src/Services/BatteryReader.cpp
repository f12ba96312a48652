#include "Services/BatteryReader.h"

namespace voltari {

BatteryReader::BatteryReader(std::unique_ptr<BatteryRegistry> registry, std::unique_ptr<SMCDriver> smcDriver)
    : m_registry(std::move(registry)), m_smcReader(std::move(smcDriver))
{
}

BatterySnapshot BatteryReader::read()
{
    return BatterySnapshot::empty();  // placeholder until the registry rules land
}

} // namespace voltari
