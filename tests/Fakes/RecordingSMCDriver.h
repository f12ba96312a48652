// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/SMCDriver.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace voltari::testing {

// An SMC driver that serves keys from a table and records every call. Its state is shared so
// a test can still read the journal after the reader that owned the driver is gone.
class RecordingSMCDriver final : public SMCDriver {
public:
    struct Key {
        Key(std::string type, std::vector<std::uint8_t> value) : dataType(std::move(type)), bytes(std::move(value)) {}

        Key& reportingDataSize(std::uint32_t size) { reportedDataSize = size; return *this; }
        Key& failingInfoCall(int result) { infoCallReturn = result; return *this; }
        Key& withInfoResult(std::uint8_t result) { infoResult = result; return *this; }
        Key& failingReadCall(int result) { readCallReturn = result; return *this; }
        Key& withReadResult(std::uint8_t result) { readResult = result; return *this; }

        std::string dataType;              // four characters, e.g. "sp78"
        std::vector<std::uint8_t> bytes;   // the value
        std::optional<std::uint32_t> reportedDataSize;  // key information's size, if not bytes.size()
        int infoCallReturn = 0;
        std::uint8_t infoResult = 0;
        int readCallReturn = 0;
        std::uint8_t readResult = 0;
    };

    struct Call {
        enum class Kind { ServiceMatching, Open, ReleaseService, StructMethod, Close };
        Kind kind;
        std::string serviceName;        // ServiceMatching
        std::uint32_t handle = 0;       // Open, ReleaseService: service; StructMethod, Close: connection
        std::uint32_t selector = 0;     // StructMethod
        std::size_t outputSize = 0;     // StructMethod, as passed in
        Record input{};                 // StructMethod

        Call(Kind callKind, std::string name, std::uint32_t callHandle = 0) :
            kind(callKind), serviceName(std::move(name)), handle(callHandle)
        {
        }
    };

    struct State {
        std::map<std::string, ServiceHandle> services;  // name -> handle; missing: no such service
        std::map<ServiceHandle, int> openReturns;       // missing: 0
        ConnectionHandle nextConnection = 0x51;
        std::map<std::string, Key> keys;
        std::vector<Call> calls;

        std::size_t count(Call::Kind kind) const
        {
            std::size_t total = 0;
            for (const Call& call : calls) {
                total += call.kind == kind ? 1 : 0;
            }
            return total;
        }

        // The struct-method calls made for one key, in order.
        std::vector<Record> requestsFor(const std::string& key) const
        {
            std::vector<Record> requests;
            for (const Call& call : calls) {
                if (call.kind == Call::Kind::StructMethod && call.input.key == code(key)) {
                    requests.push_back(call.input);
                }
            }
            return requests;
        }
    };

    // Packed here on its own so a fault in the reader's packing cannot cancel out.
    static std::uint32_t code(const std::string& text)
    {
        std::uint32_t value = 0;
        for (const char character : text) {
            value = (value << 8) | static_cast<std::uint8_t>(character);
        }
        return value;
    }

    explicit RecordingSMCDriver(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    ServiceHandle serviceMatching(const std::string& name) override
    {
        m_state->calls.emplace_back(Call::Kind::ServiceMatching, name);
        const auto found = m_state->services.find(name);
        return found == m_state->services.end() ? 0 : found->second;
    }

    int open(ServiceHandle service, ConnectionHandle& connection) override
    {
        m_state->calls.emplace_back(Call::Kind::Open, std::string(), service);
        const auto found = m_state->openReturns.find(service);
        const int result = found == m_state->openReturns.end() ? 0 : found->second;
        if (result == 0) {
            connection = m_state->nextConnection++;
        }
        return result;
    }

    void releaseService(ServiceHandle service) override
    {
        m_state->calls.emplace_back(Call::Kind::ReleaseService, std::string(), service);
    }

    int callStructMethod(ConnectionHandle connection, std::uint32_t selector, const Record& input, Record& output,
                         std::size_t& outputSize) override
    {
        Call call(Call::Kind::StructMethod, {}, connection);
        call.selector = selector;
        call.outputSize = outputSize;
        call.input = input;
        m_state->calls.push_back(call);
        const Key* key = nullptr;
        for (const auto& [name, entry] : m_state->keys) {
            if (code(name) == input.key) {
                key = &entry;
            }
        }
        output = Record{};
        outputSize = sizeof(Record);
        if (key == nullptr) {
            output.result = 0x84;  // key not found
            return 0;
        }
        if (input.command == kCommandReadKeyInfo) {
            if (key->infoCallReturn != 0) {
                return key->infoCallReturn;
            }
            output.result = key->infoResult;
            output.dataSize = key->reportedDataSize.value_or(static_cast<std::uint32_t>(key->bytes.size()));
            output.dataType = code(key->dataType);
            output.dataAttributes = 0xD0;
            return 0;
        }
        if (input.command == kCommandReadBytes) {
            if (key->readCallReturn != 0) {
                return key->readCallReturn;
            }
            output.result = key->readResult;
            for (std::size_t index = 0; index < key->bytes.size() && index < output.bytes.size(); ++index) {
                output.bytes[index] = key->bytes[index];
            }
            return 0;
        }
        output.result = 0x82;
        return 0;
    }

    void close(ConnectionHandle connection) override
    {
        m_state->calls.emplace_back(Call::Kind::Close, std::string(), connection);
    }

private:
    std::shared_ptr<State> m_state;
};

} // namespace voltari::testing
