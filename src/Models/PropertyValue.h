// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace voltari {

// The nested map holds PropertyValue while it is still incomplete; libstdc++ and libc++
// both support std::map of an incomplete value type (it is only a node pointer here).
struct PropertyValue;
using PropertyMap = std::map<std::string, PropertyValue, std::less<>>;
using PropertyList = std::vector<PropertyValue>;
using PropertyBytes = std::vector<std::uint8_t>;

// A value of the battery registry's property map: a number, a boolean, a string, a nested
// map, a list or raw bytes.
struct PropertyValue {
    using Storage = std::variant<std::int64_t, std::uint64_t, double, bool, std::string, PropertyMap,
                                 PropertyList, PropertyBytes>;
    Storage storage;

    PropertyValue(std::int64_t value) : storage(value) {}
    PropertyValue(int value) : storage(std::int64_t{value}) {}
    PropertyValue(std::uint64_t value) : storage(value) {}
    PropertyValue(double value) : storage(value) {}
    PropertyValue(bool value) : storage(value) {}
    PropertyValue(std::string value) : storage(std::move(value)) {}
    PropertyValue(const char* value) : storage(std::string(value)) {}
    PropertyValue(PropertyMap value) : storage(std::move(value)) {}
    PropertyValue(PropertyList value) : storage(std::move(value)) {}
    PropertyValue(PropertyBytes value) : storage(std::move(value)) {}

    template <typename T>
    const T* get() const { return std::get_if<T>(&storage); }
};

} // namespace voltari
