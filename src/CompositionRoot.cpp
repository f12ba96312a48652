#include "CompositionRoot.h"

#include "Platform/Linux/BootTimeDeadlineTimer.h"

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

class NoKernelProcessInfo final : public KernelProcessInfo {
public:
    std::uint32_t userID() override { return 0; }
    int listUserPIDs(std::uint32_t, std::int32_t*, int) override { return 0; }
    int resourceUsage(std::int32_t, KernelResourceUsage&) override { return -1; }
    int bsdInfo(std::int32_t, KernelProcessBSDInfo&) override { return 0; }
    int path(std::int32_t, char*, std::uint32_t) override { return 0; }
    int name(std::int32_t, char*, std::uint32_t) override { return 0; }
};

class NoApplicationCatalog final : public ApplicationCatalog {
public:
    std::optional<ApplicationBundle> openBundle(const std::string&) override { return std::nullopt; }
    IconRef fileIcon(const std::string&) override { return nullptr; }
    IconRef runningApplicationIcon(std::int32_t) override { return nullptr; }
    std::optional<DesktopApplication> desktopApplication(std::int32_t, const std::optional<std::string>&) override
    {
        return std::nullopt;
    }
};

class NoLowPowerModeSystem final : public LowPowerModeSystem {
public:
    std::optional<bool> currentValue() override { return std::nullopt; }
    std::optional<LowPowerModeError> setEnabled(bool) override { return LowPowerModeError::launchFailed(); }
};

} // namespace

BatteryMonitor::Services makeMachineServices(const MachineRoots&)
{
    BatteryMonitor::Services services;
    services.batteryReader
        = std::make_unique<BatteryReader>(std::make_unique<NoBatteryRegistry>(), std::make_unique<NoSMCDriver>());
    services.processEnergyMonitor = std::make_unique<ProcessEnergyMonitor>(
        std::make_unique<NoKernelProcessInfo>(), std::make_unique<NoApplicationCatalog>(),
        std::make_unique<SystemWallClock>());
    services.lowPowerModeController = std::make_unique<LowPowerModeController>(std::make_unique<NoLowPowerModeSystem>());
    services.timer = std::make_unique<BootTimeDeadlineTimer>();
    return services;
}

BatteryMonitor& BatteryMonitor::shared()
{
    // Built once, thread-safely, on first use; deliberately never destroyed.
    static BatteryMonitor* const instance = new BatteryMonitor(makeMachineServices({}));
    return *instance;
}

} // namespace voltari
