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

} // namespace voltari
