// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace voltari {

// The request record exchanged with the SMC driver in both directions. Multi-byte numbers are
// in the machine's native byte order; keys and data types are four-character codes, first
// character in the most significant byte.
struct SMCKeyRecord {
    std::uint32_t key = 0;
    std::array<std::uint8_t, 24> reserved0{};
    std::uint32_t dataSize = 0;        // bytes of the key's value
    std::uint32_t dataType = 0;        // four-character code, e.g. 'sp78'
    std::uint32_t dataAttributes = 0;  // passed through, never interpreted
    std::uint8_t result = 0;           // reply: 0 on success
    std::uint8_t status = 0;
    std::uint8_t command = 0;          // 9: key information, 5: read the key's bytes
    std::array<std::uint8_t, 5> reserved1{};
    std::array<std::uint8_t, 32> bytes{};
};

static_assert(sizeof(SMCKeyRecord) == 80);
static_assert(offsetof(SMCKeyRecord, key) == 0);
static_assert(offsetof(SMCKeyRecord, reserved0) == 4);
static_assert(offsetof(SMCKeyRecord, dataSize) == 28);
static_assert(offsetof(SMCKeyRecord, dataType) == 32);
static_assert(offsetof(SMCKeyRecord, dataAttributes) == 36);
static_assert(offsetof(SMCKeyRecord, result) == 40);
static_assert(offsetof(SMCKeyRecord, status) == 41);
static_assert(offsetof(SMCKeyRecord, command) == 42);
static_assert(offsetof(SMCKeyRecord, reserved1) == 43);
static_assert(offsetof(SMCKeyRecord, bytes) == 48);

// The System Management Controller's kernel driver, reached as a user client: open a
// service by name, exchange 80-byte request records through one struct method, close.
class SMCDriver {
public:
    using Record = SMCKeyRecord;
    using ServiceHandle = std::uint32_t;     // 0: no such service
    using ConnectionHandle = std::uint32_t;  // 0: not open

    static constexpr std::uint32_t kStructMethodSelector = 2;
    static constexpr std::uint8_t kCommandReadKeyInfo = 9;
    static constexpr std::uint8_t kCommandReadBytes = 5;

    virtual ~SMCDriver() = default;

    virtual ServiceHandle serviceMatching(const std::string& name) = 0;
    // 0 on success, with the connection stored in `connection`.
    virtual int open(ServiceHandle service, ConnectionHandle& connection) = 0;
    virtual void releaseService(ServiceHandle service) = 0;
    // 0 on success, the reply in `output` and its size in `outputSize` (in: the buffer's size).
    virtual int callStructMethod(ConnectionHandle connection, std::uint32_t selector, const Record& input,
                                 Record& output, std::size_t& outputSize) = 0;
    virtual void close(ConnectionHandle connection) = 0;
};

} // namespace voltari
