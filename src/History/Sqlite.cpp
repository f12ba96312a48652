// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "History/Sqlite.h"

#include <string>
#include <utility>

namespace voltari::history {

// Wraps one SQLite prepared statement: the constructor compiles the SQL, the bind calls chain to
// fill its parameters, and step or run executes it. A failed compile leaves the handle null, which
// isValid reports and step answers with SQLITE_MISUSE, so run returns false. Column readers apply
// to the current row, so they belong after a step that gave SQLITE_ROW and before reset.
Statement::Statement(sqlite3* database, std::string_view sql)
{
    if (sqlite3_prepare_v3(database, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

// The source is left null, so only one owner finalizes the handle; finalizing null does nothing.
Statement::Statement(Statement&& other) noexcept : m_statement(std::exchange(other.m_statement, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept
{
    // Without this check, self-assignment would finalize the statement it is about to keep.
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    sqlite3_bind_double(m_statement, index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may die before the step.
    sqlite3_bind_text64(m_statement, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value)
{
    return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bindNull(int index)
{
    sqlite3_bind_null(m_statement, index);
    return *this;
}

int Statement::step()
{
    return m_statement ? sqlite3_step(m_statement) : SQLITE_MISUSE;
}

bool Statement::run()
{
    int code = step();
    while (code == SQLITE_ROW) {
        code = step();
    }
    // The result is already held in `code`; resetting here readies the statement for its next use
    // even after a failure.
    reset();
    return code == SQLITE_DONE;
}

void Statement::reset()
{
    if (m_statement) {
        sqlite3_reset(m_statement);
        // sqlite3_reset alone keeps old bindings; clearing them makes a parameter left unbound
        // next time NULL, not a stale value.
        sqlite3_clear_bindings(m_statement);
    }
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const
{
    // Checked first because SQLite would read NULL as 0.
    if (isNull(column)) {
        return std::nullopt;
    }
    return integer(column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

std::optional<double> Statement::optionalReal(int column) const
{
    if (isNull(column)) {
        return std::nullopt;
    }
    return real(column);
}

std::string Statement::text(int column) const
{
    const unsigned char* value = sqlite3_column_text(m_statement, column);
    if (!value) {
        return {};
    }
    // The byte count is asked for after the text, so it measures the UTF-8 form and keeps embedded
    // NULs.
    return std::string(reinterpret_cast<const char*>(value), static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

bool execute(sqlite3* database, std::string_view sql)
{
    // sqlite3_exec needs a terminating NUL, which a view need not have.
    const std::string text(sql);
    return sqlite3_exec(database, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace voltari::history
