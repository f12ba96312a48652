#include "CompositionRoot.h"

namespace voltari {

namespace {

class NoBatteryRegistry final : public BatteryRegistry {
public:
    std::optional<PropertyMap> batteryProperties() override { return std::nullopt; }
    std::optional<std::string> providingPowerSourceType() override { return std::nullopt; }
};

class NoSMCDriver final : public SMCDriver {
public:
    ServiceHandle serviceMatching(const std::string&) override { return 0; }
    int open(ServiceHandle, ConnectionHandle&) override { return -1; }
    void releaseService(ServiceHandle) override {}
    int callStructMethod(ConnectionHandle, std::uint32_t, const Record&, Record&, std::size_t&) override { return -1; }
    void close(ConnectionHandle) override {}
};

} // namespace

std::unique_ptr<BatteryReader> makeBatteryReader(const MachineRoots&)
{
    // placeholder until the sysfs adapters land
    return std::make_unique<BatteryReader>(std::make_unique<NoBatteryRegistry>(), std::make_unique<NoSMCDriver>());
}

} // namespace voltari
