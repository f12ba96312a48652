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
