#include "Models/BatterySnapshot.h"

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
        return "Charging";
    }
    if (isConnectedToPower) {
        return "Power adapter";
    }
    return "On battery";
}

} // namespace voltari
