#include "Models/BatterySnapshot.h"

#include "Models/TextKey.h"

namespace voltari {

const BatterySnapshot& BatterySnapshot::empty()
{
    static const BatterySnapshot snapshot = [] {
        BatterySnapshot value;
        value.updatedAt = std::chrono::system_clock::now();
        return value;
    }();
    return snapshot;
}

std::string_view BatterySnapshot::stateLabel() const
{
    if (isCharging) {
        return VOLTARI_TEXT("Charging");
    }
    if (isConnectedToPower) {
        return VOLTARI_TEXT("Power adapter");
    }
    return VOLTARI_TEXT("On battery");
}

bool operator==(const BatterySnapshot& lhs, const BatterySnapshot& rhs)
{
    // std::optional<double>'s own == compares the doubles with ==, so NaN is unequal to itself.
    return lhs.level == rhs.level && lhs.systemWatts == rhs.systemWatts
        && lhs.batteryPowerWatts == rhs.batteryPowerWatts && lhs.adapterWatts == rhs.adapterWatts
        && lhs.adapterCapacityWatts == rhs.adapterCapacityWatts
        && lhs.temperatureCelsius == rhs.temperatureCelsius
        && lhs.timeToFullMinutes == rhs.timeToFullMinutes
        && lhs.isConnectedToPower == rhs.isConnectedToPower && lhs.isCharging == rhs.isCharging
        && lhs.updatedAt == rhs.updatedAt;
}

} // namespace voltari
