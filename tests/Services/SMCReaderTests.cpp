// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/SMCReader.h"

#include "Fakes/RecordingSMCDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace voltari {
namespace {

using testing::RecordingSMCDriver;
using Call = RecordingSMCDriver::Call;
using State = RecordingSMCDriver::State;
using Key = RecordingSMCDriver::Key;

// An assertion that fails here returns from this helper alone, which keeps the dereference from
// running on an absent value, while the calling test goes on. The tolerance is needed as 303.1 -
// 273.15 is not exactly 29.95 in binary.
void expectCelsius(const std::optional<double>& actual, double expected)
{
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(*actual, expected, 1e-9);
}

struct DecodeCase {
    const char* name;
    SMCValue value;
    std::optional<double> temperature;         // decodeTemperature
    std::optional<double> batteryTemperature;  // decodeBatteryTemperature
};

// The two decoders differ on ui16 alone. Bytes D7 0B make 0x0BD7 = 3031: the battery reading is
// 3031 / 10 - 273.15 = 29.95, the general one 3031 / 256. The battery decoder also limits ui16 to
// between -10 and 80 degrees, yet passes an sp78 of 90. For sp78, 1E 80 makes 7808, and 7808 / 256
// = 30.5.
TEST(SMCReaderTests, DecodesByDataType)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::uint32_t nanBits = 0;
    std::memcpy(&nanBits, &nan, sizeof nanBits);
    // Shifting by 8 * index picks the bytes from the least significant up, the order flt data has,
    // whatever the byte order of the machine running the test.
    const auto nanByte = [&](int index) { return static_cast<std::uint8_t>(nanBits >> (8 * index)); };

    const DecodeCase cases[] = {
        // "ui16" is least significant byte first: 3031 tenths of a kelvin, or 3031/256 in general.
        {"ui16 battery 29.95", SMCValue("ui16", {0xD7, 0x0B}), 3031 / 256.0, 29.95},
        {"ui16 battery 100 rejected", SMCValue("ui16", {0x93, 0x0E}), 3731 / 256.0, std::nullopt},
        // -10 and 80 degrees fall between tenths of a kelvin (2631.5, 3531.5).
        {"ui16 battery -9.95", SMCValue("ui16", {0x48, 0x0A}), 2632 / 256.0, -9.95},
        {"ui16 battery -10.05", SMCValue("ui16", {0x47, 0x0A}), 2631 / 256.0, std::nullopt},
        {"ui16 battery 79.95", SMCValue("ui16", {0xCB, 0x0D}), 3531 / 256.0, 79.95},
        {"ui16 battery 80.05", SMCValue("ui16", {0xCC, 0x0D}), 3532 / 256.0, std::nullopt},
        {"ui16 7680 gives 30", SMCValue("ui16", {0x00, 0x1E}), 30.0, std::nullopt},  // 494.85 as a battery key
        {"ui16 one byte", SMCValue("ui16", {0xD7}), std::nullopt, std::nullopt},
        // "sp78" is most significant byte first, signed.
        {"sp78 90 kept for battery", SMCValue("sp78", {0x5A, 0x00}), 90.0, 90.0},
        {"sp78 30.5", SMCValue("sp78", {0x1E, 0x80}), 30.5, 30.5},
        {"sp78 -1", SMCValue("sp78", {0xFF, 0x00}), -1.0, -1.0},
        {"sp78 one byte", SMCValue("sp78", {0x1E}), std::nullopt, std::nullopt},
        // "flt " is an IEEE-754 single, least significant byte first.
        {"flt 31.25", SMCValue("flt ", {0x00, 0x00, 0xFA, 0x41}), 31.25, 31.25},
        {"flt three bytes", SMCValue("flt ", {0x00, 0x00, 0xFA}), std::nullopt, std::nullopt},
        {"flt NaN", SMCValue("flt ", {nanByte(0), nanByte(1), nanByte(2), nanByte(3)}), std::nullopt, std::nullopt},
        {"flt without its space", SMCValue("flt", {0x00, 0x00, 0xFA, 0x41}), std::nullopt, std::nullopt},
        {"other type", SMCValue("ui32", {0x1E, 0x00, 0x00, 0x00}), std::nullopt, std::nullopt},
    };
    for (const DecodeCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto temperature = SMCReader::decodeTemperature(testCase.value);
        const auto battery = SMCReader::decodeBatteryTemperature(testCase.value);
        ASSERT_EQ(temperature.has_value(), testCase.temperature.has_value());
        ASSERT_EQ(battery.has_value(), testCase.batteryTemperature.has_value());
        if (temperature) {
            EXPECT_NEAR(*temperature, *testCase.temperature, 1e-9);
        }
        if (battery) {
            EXPECT_NEAR(*battery, *testCase.batteryTemperature, 1e-9);
        }
    }
}

// The first character takes the highest byte: T, B, 0, T are 54, 42, 30, 54, giving 0x54423054.
// With three characters the code is shifted up one time less, so ui8 has zero in its top byte.
TEST(SMCReaderTests, FourCharacterCodes)
{
    EXPECT_EQ(SMCReader::fourCharacterCode("TB0T"), 0x54423054u);
    EXPECT_EQ(SMCReader::fourCharacterCode("B0AT"), 0x42304154u);
    EXPECT_EQ(SMCReader::fourCharacterCode("flt "), 0x666C7420u);
    EXPECT_EQ(SMCReader::fourCharacterCode("ui8"), 0x00756938u);        // shorter: fewer significant bytes
    EXPECT_EQ(SMCReader::fourCharacterCode("TB0TX"), 0x54423054u);      // only the first four bytes
    EXPECT_EQ(SMCReader::fourCharacterCode("\xC3\xA9"), 0xC3A9u);        // UTF-8 bytes as they are

    EXPECT_EQ(SMCReader::fourCharacterString(0x73703738u), "sp78");
    EXPECT_EQ(SMCReader::fourCharacterString(0x666C7420u), "flt ");
    EXPECT_EQ(SMCReader::fourCharacterString(0x54423054u), "TB0T");
    EXPECT_EQ(SMCReader::fourCharacterString(0x73703780u), "");
    EXPECT_EQ(SMCReader::fourCharacterString(0xFF703738u), "");
}

// The state is shared with the driver that the reader will own, so a test can change it and read
// the recorded calls even after the reader is gone. One service is present, under handle 0x1001.
std::shared_ptr<State> smcWith(std::map<std::string, Key> keys)
{
    auto state = std::make_shared<State>();
    state->services = {{"AppleSMC", 0x1001}};
    state->keys = std::move(keys);
    return state;
}

struct ChoiceCase {
    const char* name;
    std::map<std::string, Key> keys;
    std::optional<double> expected;
    // A key that is read costs two calls, information then data; a missing key costs the
    // information call.
    std::size_t structCalls;
};

TEST(SMCReaderTests, ChoosesTheFirstUsableKey)
{
    const Key hot{"sp78", {0x55, 0x00}};  // 85
    // Keys are tried in the order B0AT, TB0T, TB1T. With B0AT missing and TB0T at 85, that makes 1
    // + 2 + 2 = 5 calls, those for TB1T included. The limit that refuses 85 belongs to the choice
    // among the TB keys, not to `decodeTemperature`, and an sp78 of 90 under B0AT is still
    // accepted. A ui16 under TB1T is divided by 256, not taken as tenths of a kelvin, so 00 1E
    // gives 30.
    const ChoiceCase cases[] = {
        {"B0AT ui16 answers alone", {{"B0AT", {"ui16", {0xD7, 0x0B}}}, {"TB0T", {"sp78", {0x1E, 0x80}}}}, 29.95, 2},
        {"B0AT ui16 at 100 falls to TB0T", {{"B0AT", {"ui16", {0x93, 0x0E}}}, {"TB0T", {"sp78", {0x1E, 0x80}}}},
         30.5, 4},
        {"B0AT sp78 90 is returned", {{"B0AT", {"sp78", {0x5A, 0x00}}}, {"TB0T", {"sp78", {0x1E, 0x80}}}}, 90.0, 2},
        {"no B0AT, TB0T flt", {{"TB0T", {"flt ", {0x00, 0x00, 0xFA, 0x41}}}}, 31.25, 3},
        {"TB0T at 85 is skipped for TB1T", {{"TB0T", hot}, {"TB1T", {"sp78", {0xFF, 0x00}}}}, -1.0, 5},
        {"TB0T of another type is skipped", {{"TB0T", {"ui32", {1, 2, 3, 4}}}, {"TB1T", {"ui16", {0x00, 0x1E}}}},
         30.0, 5},
        {"every key out of range", {{"B0AT", {"ui16", {0x93, 0x0E}}}, {"TB0T", hot}, {"TB1T", hot}}, std::nullopt, 6},
        {"no keys", {}, std::nullopt, 3},
    };
    for (const ChoiceCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto state = smcWith(testCase.keys);
        SMCReader reader(std::make_unique<RecordingSMCDriver>(state));
        const auto celsius = reader.batteryTemperatureCelsius();
        if (testCase.expected) {
            expectCelsius(celsius, *testCase.expected);
        } else {
            EXPECT_FALSE(celsius.has_value());
        }
        EXPECT_EQ(state->count(Call::Kind::StructMethod), testCase.structCalls);
    }
}

TEST(SMCReaderTests, ReadsAKeyWithTwoRequestRecords)
{
    const auto state = smcWith({{"TB0T", {"sp78", {0x1E, 0x80}}}});
    SMCReader reader(std::make_unique<RecordingSMCDriver>(state));
    // `read` does not open the connection itself, so a direct call has to be preceded by this one;
    // `batteryTemperatureCelsius` opens on its own.
    ASSERT_TRUE(reader.openIfNeeded());
    const auto value = reader.read("TB0T");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->dataType, "sp78");
    ASSERT_EQ(value->byteCount, 2u);
    EXPECT_EQ(value->bytes[0], 0x1E);
    EXPECT_EQ(value->bytes[1], 0x80);

    const auto requests = state->requestsFor("TB0T");
    ASSERT_EQ(requests.size(), 2u);
    for (const Call& call : state->calls) {
        if (call.kind == Call::Kind::StructMethod) {
            EXPECT_EQ(call.handle, 0x51u);  // the connection the open gave
            EXPECT_EQ(call.selector, 2u);
            EXPECT_EQ(call.outputSize, 80u);
        }
    }

    // The wire form on this little-endian machine: key at 0, command at 42, all else zero.
    std::array<std::uint8_t, 80> info{};
    std::memcpy(info.data(), &requests[0], info.size());
    // Starting from all zeros makes the comparison cover the unused fields and padding too, so a
    // stray byte anywhere in the 80 fails.
    std::array<std::uint8_t, 80> expectedInfo{};
    expectedInfo[0] = 0x54;  // 'T' 'B' '0' 'T' as a native 32-bit number
    expectedInfo[1] = 0x30;
    expectedInfo[2] = 0x42;
    expectedInfo[3] = 0x54;
    expectedInfo[42] = 9;
    EXPECT_EQ(info, expectedInfo);

    // The read request carries the information reply's size, type and attributes.
    std::array<std::uint8_t, 80> bytes{};
    std::memcpy(bytes.data(), &requests[1], bytes.size());
    // The second request is the first with the reply's fields filled in: size 2 at 28, the type
    // from 32 and a new command at 42. The type sp78 is 0x73703738 as a number, so its bytes lie
    // in memory as 8, 7, p, s.
    std::array<std::uint8_t, 80> expectedRead = expectedInfo;
    expectedRead[28] = 2;
    expectedRead[32] = '8';
    expectedRead[33] = '7';
    expectedRead[34] = 'p';
    expectedRead[35] = 's';
    expectedRead[36] = 0xD0;
    expectedRead[42] = 5;
    EXPECT_EQ(bytes, expectedRead);
}

TEST(SMCReaderTests, AFailedKeyCostsOneCallAndTheNextKeyIsTried)
{
    struct FailureCase {
        const char* name;
        Key b0at;
        std::size_t b0atCalls;
    };
    // Size 33 is refused at the information step, while 32 passes in the last check of this test.
    // Failure at that step costs one call, failure of the read two. An error may come from the
    // call itself or from the result byte in the reply, and either one gives the key up.
    const FailureCase cases[] = {
        {"data size 0", Key("ui16", {0xD7, 0x0B}).reportingDataSize(0), 1},
        {"data size 33", Key("ui16", {0xD7, 0x0B}).reportingDataSize(33), 1},
        {"information call fails", Key("ui16", {0xD7, 0x0B}).failingInfoCall(5), 1},
        {"information result byte", Key("ui16", {0xD7, 0x0B}).withInfoResult(0x84), 1},
        {"read call fails", Key("ui16", {0xD7, 0x0B}).failingReadCall(5), 2},
        {"read result byte", Key("ui16", {0xD7, 0x0B}).withReadResult(1), 2},
    };
    for (const FailureCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto state = smcWith({{"B0AT", testCase.b0at}, {"TB0T", {"sp78", {0x1E, 0x80}}}});
        SMCReader reader(std::make_unique<RecordingSMCDriver>(state));
        // The bytes under B0AT would decode to 29.95, so 30.5 shows that the failed key was given
        // up and TB0T answered.
        expectCelsius(reader.batteryTemperatureCelsius(), 30.5);
        EXPECT_EQ(state->requestsFor("B0AT").size(), testCase.b0atCalls);
        EXPECT_EQ(state->requestsFor("TB0T").size(), 2u);
        EXPECT_EQ(state->count(Call::Kind::Close), 0u);  // a failed read keeps the connection
    }

    const auto state = smcWith({{"TB0T", Key("sp78", {0x1E, 0x80}).reportingDataSize(32)}});
    SMCReader reader(std::make_unique<RecordingSMCDriver>(state));
    expectCelsius(reader.batteryTemperatureCelsius(), 30.5);  // 32 bytes is still a value
}

TEST(SMCReaderTests, OpensOnFirstUseKeepsTheConnectionAndClosesItOnDestruction)
{
    const auto state = smcWith({{"B0AT", {"ui16", {0xD7, 0x0B}}}});
    {
        // The braces end the reader's life inside the test, so the close made on its destruction
        // can be seen in the state that outlives it.
        SMCReader reader(std::make_unique<RecordingSMCDriver>(state));
        EXPECT_TRUE(state->calls.empty());  // nothing before the first reading

        expectCelsius(reader.batteryTemperatureCelsius(), 29.95);
        expectCelsius(reader.batteryTemperatureCelsius(), 29.95);
        EXPECT_EQ(state->count(Call::Kind::ServiceMatching), 1u);
        EXPECT_EQ(state->count(Call::Kind::Open), 1u);
        EXPECT_EQ(state->count(Call::Kind::ReleaseService), 1u);
        // The first reading records lookup, open and release in that order: the service handle is
        // given back as soon as the connection exists, before a key is read.
        EXPECT_EQ(state->calls[2].kind, Call::Kind::ReleaseService);
        EXPECT_EQ(state->calls[2].handle, 0x1001u);
        EXPECT_EQ(state->count(Call::Kind::StructMethod), 4u);  // the keys are read afresh each time
        EXPECT_EQ(state->count(Call::Kind::Close), 0u);
    }
    ASSERT_EQ(state->calls.back().kind, Call::Kind::Close);
    EXPECT_EQ(state->calls.back().handle, 0x51u);
    EXPECT_EQ(state->count(Call::Kind::Close), 1u);

    // Never opened: nothing to close.
    const auto unused = smcWith({});
    { SMCReader reader(std::make_unique<RecordingSMCDriver>(unused)); }
    EXPECT_TRUE(unused->calls.empty());
}

TEST(SMCReaderTests, TriesBothServiceNamesAndRetriesAfterAFailedOpen)
{
    auto state = std::make_shared<State>();
    state->keys = {{"B0AT", {"ui16", {0xD7, 0x0B}}}};
    {
        SMCReader reader(std::make_unique<RecordingSMCDriver>(state));

        // No service under either name: only the two lookups, every time.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Clearing the log lets the indexes below start at this attempt's first call. The
            // second pass finds both names looked up again, so a failed open is not remembered.
            state->calls.clear();
            EXPECT_FALSE(reader.batteryTemperatureCelsius().has_value());
            ASSERT_EQ(state->calls.size(), 2u);
            EXPECT_EQ(state->calls[0].serviceName, "AppleSMC");
            EXPECT_EQ(state->calls[1].serviceName, "AppleSMCKeysEndpoint");
            EXPECT_FALSE(reader.read("B0AT").has_value());  // no connection, no driver call
            EXPECT_EQ(state->calls.size(), 2u);
        }

        // Both services present, both opens fail: each handle released, nothing else.
        state->services = {{"AppleSMC", 0x1001}, {"AppleSMCKeysEndpoint", 0x2002}};
        // Handles listed here fail to open with the given code. Each name then records three
        // calls, lookup, open and release, which makes the six checked below; no connection means
        // no key requests.
        state->openReturns = {{0x1001, 5}, {0x2002, 5}};
        state->calls.clear();
        EXPECT_FALSE(reader.batteryTemperatureCelsius().has_value());
        ASSERT_EQ(state->calls.size(), 6u);
        EXPECT_EQ(state->count(Call::Kind::ReleaseService), 2u);
        EXPECT_EQ(state->count(Call::Kind::StructMethod), 0u);

        // The second name opens: the next call starts again from the first name.
        state->openReturns = {{0x1001, 5}};
        state->calls.clear();
        expectCelsius(reader.batteryTemperatureCelsius(), 29.95);
        // Calls 0 to 2 are the failed attempt on the first name, 3 to 5 the successful one on the
        // second, and the key requests follow, hence at least six.
        ASSERT_GE(state->calls.size(), 6u);
        EXPECT_EQ(state->calls[0].serviceName, "AppleSMC");
        EXPECT_EQ(state->calls[3].serviceName, "AppleSMCKeysEndpoint");
        EXPECT_EQ(state->calls[4].kind, Call::Kind::Open);
        EXPECT_EQ(state->calls[4].handle, 0x2002u);
        EXPECT_EQ(state->calls[5].kind, Call::Kind::ReleaseService);
        EXPECT_EQ(state->calls[5].handle, 0x2002u);

        state->calls.clear();
        expectCelsius(reader.batteryTemperatureCelsius(), 29.95);
        EXPECT_EQ(state->count(Call::Kind::ServiceMatching), 0u);
    }
    // One close for the one open that succeeded; the failed opens leave nothing to close.
    EXPECT_EQ(state->count(Call::Kind::Close), 1u);
}

TEST(SMCReaderTests, WithoutADriverEverythingIsAbsent)
{
    // A null driver is an accepted argument: opening reports failure, a reading is absent, and the
    // reader must also be destroyed without a driver to call.
    SMCReader reader(nullptr);
    EXPECT_FALSE(reader.openIfNeeded());
    EXPECT_FALSE(reader.batteryTemperatureCelsius().has_value());
}

} // namespace
} // namespace voltari
