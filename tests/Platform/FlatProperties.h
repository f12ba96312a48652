// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/PropertyValue.h"

#include <cstdio>
#include <map>
#include <string>

namespace voltari::testing {

// The map flattened to "Outer.Inner" → "kind value", so one comparison checks every key,
// every value, its kind, and that nothing else is there.
using FlatMap = std::map<std::string, std::string>;

inline void flatten(const PropertyMap& map, const std::string& prefix, FlatMap& out)
{
    for (const auto& [key, value] : map) {
        const std::string name = prefix + key;
        if (const auto* integer = value.get<std::int64_t>()) {
            out[name] = "int " + std::to_string(*integer);
        } else if (const auto* flag = value.get<bool>()) {
            out[name] = *flag ? "bool true" : "bool false";
        } else if (const auto* real = value.get<double>()) {
            char text[64];
            std::snprintf(text, sizeof text, "double %.2f", *real);
            out[name] = text;
        } else if (const auto* nested = value.get<PropertyMap>()) {
            flatten(*nested, name + ".", out);
        } else {
            out[name] = "other";
        }
    }
}

inline FlatMap flattened(const PropertyMap& map)
{
    FlatMap flat;
    flatten(map, "", flat);
    return flat;
}

// What a battery reads with no time to full known anywhere.
inline const FlatMap kNoEstimates = {
    {"AvgTimeToFull", "int 65535"},
    {"InstantTimeToFull", "int 65535"},
    {"BatteryData.AvgTimeToFull", "int 65535"},
};

inline FlatMap with(FlatMap entries, const FlatMap& base = kNoEstimates)
{
    for (const auto& [key, value] : base) {
        entries.emplace(key, value);
    }
    return entries;
}

} // namespace voltari::testing
