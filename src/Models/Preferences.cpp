// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Models/Preferences.h"

namespace voltari {

std::optional<TemperatureUnitPreference> parseTemperatureUnitPreference(std::string_view stored)
{
    if (stored == "celsius") {
        return TemperatureUnitPreference::celsius;
    }
    if (stored == "fahrenheit") {
        return TemperatureUnitPreference::fahrenheit;
    }
    return std::nullopt;
}

std::string_view storedTemperatureUnit(TemperatureUnitPreference unit)
{
    return unit == TemperatureUnitPreference::fahrenheit ? "fahrenheit" : "celsius";
}

} // namespace voltari
