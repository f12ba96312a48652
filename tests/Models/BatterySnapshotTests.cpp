#include "Models/BatterySnapshot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace voltari {
namespace {

TEST(BatterySnapshotTests, EmptyIsOneValueOnBattery)
{
    const BatterySnapshot& first = BatterySnapshot::empty();
    EXPECT_EQ(first, BatterySnapshot::empty());
    EXPECT_EQ(&first, &BatterySnapshot::empty());
    EXPECT_EQ(first.level, 0);
    EXPECT_FALSE(first.systemWatts || first.batteryPowerWatts || first.adapterWatts || first.adapterCapacityWatts
                 || first.temperatureCelsius || first.timeToFullMinutes);
    EXPECT_EQ(first.stateLabel(), "On battery");
}

} // namespace
} // namespace voltari
