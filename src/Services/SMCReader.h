// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/SMCDriver.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace voltari {

// One key's value as the SMC returned it.
struct SMCValue {
    std::string dataType;  // "sp78", "ui16", "flt " (trailing space kept)
    std::array<std::uint8_t, 32> bytes{};
    std::size_t byteCount = 0;  // 1 to 32: the key's data size

    SMCValue() = default;
    SMCValue(std::string_view type, std::initializer_list<std::uint8_t> data);

    std::span<const std::uint8_t> data() const { return {bytes.data(), byteCount}; }
};

// The battery temperature from the System Management Controller.
class SMCReader {
public:
    explicit SMCReader(std::unique_ptr<SMCDriver> driver);
    ~SMCReader();
    SMCReader(const SMCReader&) = delete;
    SMCReader& operator=(const SMCReader&) = delete;

    // Degrees Celsius; absent when no key gives a usable value.
    std::optional<double> batteryTemperatureCelsius();

    // Opens the driver connection on first use and keeps it; a failed open is retried on the
    // next call.
    bool openIfNeeded();

    // One key through the open connection: its information, then its bytes.
    std::optional<SMCValue> read(std::string_view key);

    static std::optional<double> decodeTemperature(const SMCValue& value);
    // "ui16" is tenths of a kelvin here, accepted from -10 to 80 degrees Celsius.
    static std::optional<double> decodeBatteryTemperature(const SMCValue& value);

    static std::uint32_t fourCharacterCode(std::string_view text);
    // Empty when a byte is not ASCII.
    static std::string fourCharacterString(std::uint32_t code);

private:
    bool call(const SMCDriver::Record& request, SMCDriver::Record& reply);

    std::unique_ptr<SMCDriver> m_driver;
    SMCDriver::ConnectionHandle m_connection = 0;
};

} // namespace voltari
