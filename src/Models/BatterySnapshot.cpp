// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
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
        //: The battery's state: connected to power and charging.
        return VOLTARI_TEXT("Charging");
    }
    if (isConnectedToPower) {
        //: The battery's state: running on the power adapter without charging.
        return VOLTARI_TEXT("Power adapter");
    }
    //: The battery's state: running on the battery.
    return VOLTARI_TEXT("On battery");
}

} // namespace voltari
