// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/ChargeLimitText.h"

#include "Desktop/Formatting.h"
#include "ViewModels/Localization.h"

namespace voltari {

QString powerStateText(const BatterySnapshot& snapshot)
{
    if (snapshot.isHeldAtChargeLimit && snapshot.chargeLimitPercent) {
        //: The battery's state on the charger at its charge limit; %@ is the limit, such as "80 %".
        return substitutePlaceholders(localizedText("Held at %@ to protect the battery"),
                                      {{u"%@", formatPercent(*snapshot.chargeLimitPercent)}});
    }
    return localizedText(snapshot.stateLabel());
}

std::optional<QString> chargeLimitText(const BatterySnapshot& snapshot)
{
    if (!snapshot.chargeLimitPercent || *snapshot.chargeLimitPercent >= 100) {
        return std::nullopt;
    }
    const QString limit = formatPercent(*snapshot.chargeLimitPercent);
    if (snapshot.isChargeLimitIgnored) {
        //: The battery keeps charging past its charge limit; %@ is the limit, such as "80 %".
        return substitutePlaceholders(localizedText("Limit of %@ not kept by the firmware"), {{u"%@", limit}});
    }
    //: The battery charges no further than this; %@ is the limit, such as "80 %".
    return substitutePlaceholders(localizedText("Limited to %@"), {{u"%@", limit}});
}

} // namespace voltari
