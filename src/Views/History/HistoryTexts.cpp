// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/History/HistoryTexts.h"

#include "Desktop/Formatting.h"
#include "ViewModels/Localization.h"

#include <QStringList>

#include <cmath>

namespace voltari {

QString formatEnergy(double wattHours)
{
    if (!std::isfinite(wattHours) || wattHours <= 0) {
        //: Watt-hours, after a number.
        return localizedText("%1 Wh").replace(QStringLiteral("%1"), formatDecimal(0, 0));
    }
    // From what rounds to 1,000 mWh on, in Wh: "1,000 mWh" reads as one in German.
    if (wattHours >= 0.9995) {
        return localizedText("%1 Wh").replace(QStringLiteral("%1"), formatDecimal(wattHours, wattHours < 10 ? 2 : 1));
    }
    const double milliwattHours = wattHours * 1000;
    //: Milliwatt-hours (a thousandth of a watt-hour), after a number.
    QString text = localizedText("%1 mWh");
    if (milliwattHours < 0.05) {
        // Less than the smallest figure shown; the sign reads the same in every language.
        return text.replace(QStringLiteral("%1"), QStringLiteral("< ") + formatDecimal(0.1, 1));
    }
    return text.replace(QStringLiteral("%1"), formatDecimal(milliwattHours, milliwattHours < 9.95 ? 1 : 0));
}

QString sleepDrainText(const history::SleepDrain& drain)
{
    if (drain.charged) {
        //: In place of a sleep's drain when the charger was connected around it.
        return localizedText("on the charger");
    }
    if (!drain.percent) {
        return {};
    }
    QStringList parts{formatPercent(*drain.percent, 1)};
    if (drain.wattHours) {
        parts << formatEnergy(*drain.wattHours);
    }
    if (drain.percentPerHour) {
        //: A figure per hour, as in "0.3%/h".
        parts << localizedText("%1/h").replace(QStringLiteral("%1"), formatPercent(*drain.percentPerHour, 1));
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace voltari
