// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/SMCReader.h"

#include "Models/PlausibilityLimits.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace voltari {

namespace {

// Built once: the lookup runs on every refresh while no SMC answers.
const std::array<std::string, 2> kServiceNames = {"AppleSMC", "AppleSMCKeysEndpoint"};
constexpr std::size_t kMaximumDataSize = 32;

std::uint16_t littleEndian16(std::span<const std::uint8_t> data)
{
    return static_cast<std::uint16_t>(data[0] | (data[1] << 8));
}

} // namespace

SMCValue::SMCValue(std::string_view type, std::initializer_list<std::uint8_t> data) : dataType(type)
{
    byteCount = std::min(data.size(), bytes.size());
    std::copy_n(data.begin(), byteCount, bytes.begin());
}

SMCReader::SMCReader(std::unique_ptr<SMCDriver> driver) : m_driver(std::move(driver)) {}

SMCReader::~SMCReader()
{
    if (m_connection != 0 && m_driver) {
        m_driver->close(m_connection);
    }
}

std::optional<double> SMCReader::batteryTemperatureCelsius()
{
    if (!openIfNeeded()) {
        return std::nullopt;
    }
    // Only the "ui16" form of B0AT carries a range check (inside the decoder); its other forms
    // are taken as they come.
    if (const auto value = read("B0AT")) {
        if (const auto celsius = decodeBatteryTemperature(*value)) {
            return celsius;
        }
    }
    for (const std::string_view key : {std::string_view("TB0T"), std::string_view("TB1T")}) {
        if (const auto value = read(key)) {
            if (const auto celsius = decodeTemperature(*value); celsius && plausibility::isPlausibleCelsius(*celsius)) {
                return celsius;
            }
        }
    }
    return std::nullopt;
}

bool SMCReader::openIfNeeded()
{
    if (m_connection != 0) {
        return true;
    }
    if (!m_driver) {
        return false;
    }
    for (const std::string& name : kServiceNames) {
        const SMCDriver::ServiceHandle service = m_driver->serviceMatching(name);
        if (service == 0) {
            continue;
        }
        SMCDriver::ConnectionHandle connection = 0;
        const int result = m_driver->open(service, connection);
        m_driver->releaseService(service);
        // A zero handle is "no connection", whatever the driver returned.
        if (result == 0 && connection != 0) {
            m_connection = connection;
            return true;
        }
    }
    return false;
}

bool SMCReader::call(const SMCDriver::Record& request, SMCDriver::Record& reply)
{
    std::size_t replySize = sizeof(SMCDriver::Record);
    return m_driver->callStructMethod(m_connection, SMCDriver::kStructMethodSelector, request, reply, replySize) == 0
        && reply.result == 0;
}

std::optional<SMCValue> SMCReader::read(std::string_view key)
{
    if (m_connection == 0) {
        return std::nullopt;
    }
    SMCDriver::Record request{};
    request.key = fourCharacterCode(key);
    request.command = SMCDriver::kCommandReadKeyInfo;
    SMCDriver::Record reply{};
    if (!call(request, reply)) {
        return std::nullopt;
    }

    request.dataSize = reply.dataSize;
    request.dataType = reply.dataType;
    request.dataAttributes = reply.dataAttributes;
    request.command = SMCDriver::kCommandReadBytes;
    reply = SMCDriver::Record{};
    if (request.dataSize == 0 || request.dataSize > kMaximumDataSize) {
        return std::nullopt;
    }
    if (!call(request, reply)) {
        return std::nullopt;
    }

    SMCValue value;
    value.dataType = fourCharacterString(request.dataType);
    value.byteCount = request.dataSize;
    std::copy_n(reply.bytes.begin(), value.byteCount, value.bytes.begin());
    return value;
}

std::optional<double> SMCReader::decodeTemperature(const SMCValue& value)
{
    const std::span<const std::uint8_t> data = value.data();
    if (value.dataType == "flt ") {
        if (data.size() < 4) {
            return std::nullopt;
        }
        const auto bits = static_cast<std::uint32_t>(data[0] | (data[1] << 8) | (data[2] << 16))
            | (static_cast<std::uint32_t>(data[3]) << 24);
        const double celsius = std::bit_cast<float>(bits);
        // NaN or infinity is no reading, and a NaN would never compare equal to itself.
        if (!std::isfinite(celsius)) {
            return std::nullopt;
        }
        return celsius;
    }
    if (value.dataType == "sp78") {
        if (data.size() < 2) {
            return std::nullopt;
        }
        // Signed 7.8 fixed point, most significant byte first.
        const auto raw = static_cast<std::int16_t>(static_cast<std::uint16_t>((data[0] << 8) | data[1]));
        return raw / 256.0;
    }
    if (value.dataType == "ui16") {
        if (data.size() < 2) {
            return std::nullopt;
        }
        return littleEndian16(data) / 256.0;
    }
    return std::nullopt;
}

std::optional<double> SMCReader::decodeBatteryTemperature(const SMCValue& value)
{
    if (value.dataType != "ui16") {
        return decodeTemperature(value);
    }
    if (value.byteCount < 2) {
        return std::nullopt;
    }
    const double celsius = littleEndian16(value.data()) / 10.0 - 273.15;
    if (!plausibility::isPlausibleCelsius(celsius)) {
        return std::nullopt;
    }
    return celsius;
}

std::uint32_t SMCReader::fourCharacterCode(std::string_view text)
{
    std::uint32_t code = 0;
    for (const char character : text.substr(0, 4)) {
        code = (code << 8) + static_cast<std::uint8_t>(character);
    }
    return code;
}

std::string SMCReader::fourCharacterString(std::uint32_t code)
{
    std::string text(4, '\0');
    for (std::size_t index = 0; index < 4; ++index) {
        const auto byte = static_cast<std::uint8_t>(code >> (24 - 8 * index));
        if (byte >= 0x80) {
            return {};
        }
        text[index] = static_cast<char>(byte);
    }
    return text;
}

} // namespace voltari
