// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// A history file is outside input: another program, a damaged disk or an older or newer
// version may have written any row. The input is read as crafted rows for every table and the
// rollup markers, then a range with crafted ends is queried, maintained, and printed as
// voltari-cli prints it: no undefined behaviour, however large or negative the values.
#include "History/HistoryStore.h"
#include "HistoryCommand.h"

#include <sqlite3.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace voltari::history;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_offset >= m_size; }
    std::uint8_t byte() { return empty() ? 0 : m_data[m_offset++]; }
    // Mostly small values near a December day, sometimes any 64 bits, so that both the
    // arithmetic's edges and the ordinary paths are reached.
    std::int64_t value()
    {
        const std::uint8_t kind = byte();
        if (kind % 4 == 0) {
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) {
                bits = bits << 8 | byte();
            }
            std::int64_t result = 0;
            std::memcpy(&result, &bits, sizeof result);
            return result;
        }
        const std::int64_t small = static_cast<std::int16_t>(byte() << 8 | byte());
        return kind % 4 == 1 ? small : 1796083200 + small * 37;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

struct Fixture {
    std::filesystem::path directory;
    std::unique_ptr<HistoryStore> store;
    sqlite3* raw = nullptr;

    Fixture()
    {
        // In memory where there is a tmpfs: the program rewrites the file on every input.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "voltari-fuzz-history-XXXXXX").string();
        directory = ::mkdtemp(pattern.data());
        store = HistoryStore::open(directory / "history.sqlite", HistoryStore::Mode::writer).store;
        if (!store) {
            std::abort();
        }
        sqlite3_open((directory / "history.sqlite").string().c_str(), &raw);
        sqlite3_busy_timeout(raw, 1000);
    }
    ~Fixture()
    {
        sqlite3_close(raw);
        store.reset();
        std::error_code error;
        std::filesystem::remove_all(directory, error);
    }
};

void bindValue(sqlite3_stmt* statement, int index, Input& input)
{
    if (input.byte() % 8 == 0) {
        sqlite3_bind_null(statement, index);
    } else {
        sqlite3_bind_int64(statement, index, input.value());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    sqlite3_exec(fixture.raw,
                 "DELETE FROM samples; DELETE FROM samples_5min; DELETE FROM app_minutes; DELETE FROM app_hours;"
                 " DELETE FROM events; DELETE FROM health; DELETE FROM meta;"
                 " INSERT OR IGNORE INTO applications(id, identity, name) VALUES (1, 'a', 'A'), (2, 'b', '=B');",
                 nullptr, nullptr, nullptr);
    Input input(data, size);
    const char* inserts[] = {
        "INSERT OR REPLACE INTO samples VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        "INSERT OR REPLACE INTO samples_5min VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        "INSERT OR REPLACE INTO app_minutes VALUES (?1, ?2 % 3, ?3)",
        "INSERT OR REPLACE INTO app_hours VALUES (?1, ?2 % 3, ?3)",
        "INSERT INTO events VALUES (?1, ?2 % 5, ?3)",
        "INSERT OR REPLACE INTO health VALUES (?1, ?2, ?3, ?4 % 2, ?5)",
        ("INSERT OR REPLACE INTO meta VALUES (CASE ?1 % 4 WHEN 0 THEN 'samples_rolled_until' WHEN 1 THEN 'apps_rolled_until'"
         " WHEN 2 THEN 'samples_raw_from' ELSE 'minutes_from' END, ?2)"),
    };
    sqlite3_exec(fixture.raw, "BEGIN", nullptr, nullptr, nullptr);
    for (int row = 0; row < 64 && !input.empty(); ++row) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(fixture.raw, inserts[input.byte() % std::size(inserts)], -1, &statement, nullptr) == SQLITE_OK) {
            for (int index = 1; index <= sqlite3_bind_parameter_count(statement); ++index) {
                bindValue(statement, index, input);
            }
            sqlite3_step(statement);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_exec(fixture.raw, "COMMIT", nullptr, nullptr, nullptr);

    const UnixSeconds from = input.value();
    const UnixSeconds to = input.value();
    const RangeReport report = fixture.store->range(from, to, 1 + input.byte());
    voltari::cli::historyText(report);
    voltari::cli::historyJson(report);
    voltari::cli::historyCsv(report, voltari::cli::CsvTable::applications);
    voltari::cli::historyCsv(report, voltari::cli::CsvTable::series);
    fixture.store->maintain(input.value());
    return 0;
}
