// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The SMC readings: the battery temperature through a driver whose replies are the input
// (result codes, data sizes and types, bytes), then the decoders on a value made of the input.
#include "Services/SMCReader.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

class InputDriver final : public voltari::SMCDriver {
public:
    explicit InputDriver(FuzzedDataProvider& input) : m_input(input) {}

    ServiceHandle serviceMatching(const std::string&) override { return m_input.ConsumeIntegralInRange<ServiceHandle>(0, 2); }
    int open(ServiceHandle, ConnectionHandle& connection) override
    {
        connection = m_input.ConsumeIntegralInRange<ConnectionHandle>(0, 2);
        return m_input.ConsumeBool() ? 1 : 0;
    }
    void releaseService(ServiceHandle) override {}
    int callStructMethod(ConnectionHandle, std::uint32_t, const Record& request, Record& output,
                         std::size_t& outputSize) override
    {
        output = Record{};
        output.key = request.key;
        output.result = m_input.ConsumeBool() ? 0 : m_input.ConsumeIntegral<std::uint8_t>();
        if (request.command == kCommandReadKeyInfo) {
            output.dataSize = m_input.ConsumeBool() ? m_input.ConsumeIntegralInRange<std::uint32_t>(0, 33)
                                                    : m_input.ConsumeIntegral<std::uint32_t>();
            output.dataType = m_input.ConsumeIntegral<std::uint32_t>();
        } else {
            const std::string bytes = m_input.ConsumeBytesAsString(output.bytes.size());
            for (std::size_t index = 0; index < bytes.size(); ++index) {
                output.bytes[index] = static_cast<std::uint8_t>(bytes[index]);
            }
        }
        outputSize = m_input.ConsumeBool() ? sizeof(Record) : m_input.ConsumeIntegralInRange<std::size_t>(0, sizeof(Record));
        return m_input.ConsumeBool() ? 0 : m_input.ConsumeIntegral<int>();
    }
    void close(ConnectionHandle) override {}

private:
    FuzzedDataProvider& m_input;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    {
        voltari::SMCReader reader(std::make_unique<InputDriver>(input));
        (void)reader.batteryTemperatureCelsius();
        (void)reader.batteryTemperatureCelsius();  // the kept connection
    }
    voltari::SMCValue value;
    value.dataType = input.ConsumeBytesAsString(4);
    value.byteCount = input.ConsumeIntegralInRange<std::size_t>(0, value.bytes.size());
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    for (std::size_t index = 0; index < bytes.size() && index < value.bytes.size(); ++index) {
        value.bytes[index] = static_cast<std::uint8_t>(bytes[index]);
    }
    (void)voltari::SMCReader::decodeTemperature(value);
    (void)voltari::SMCReader::decodeBatteryTemperature(value);
    (void)voltari::SMCReader::fourCharacterString(voltari::SMCReader::fourCharacterCode(value.dataType));
    return 0;
}
