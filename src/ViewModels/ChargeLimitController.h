// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class QProcess;

namespace voltari {

// Changes the charge limit through the root helper, started with pkexec (which asks an
// administrator): asynchronously, so the caller's thread never waits on the dialog or the
// firmware. One change at a time; a request while one runs is dropped.
class ChargeLimitController : public QObject {
    Q_OBJECT

public:
    // What it starts: pkexec, and the installed helper as pkexec's program.
    struct Programs {
        QString pkexec;
        QString helper;
    };
    static Programs installedPrograms()
    {
        return {QStringLiteral("/usr/bin/pkexec"), QStringLiteral(VOLTARI_CHARGE_LIMIT_HELPER_PATH)};
    }

    explicit ChargeLimitController(QObject* parent = nullptr) : ChargeLimitController(installedPrograms(), parent) {}
    explicit ChargeLimitController(Programs programs, QObject* parent = nullptr);
    ~ChargeLimitController() override;

    // `percent` 1...99 limits the charge there; absent (or 100) turns the limit off.
    void setLimit(std::optional<std::int64_t> percent);

    bool isChanging() const { return m_isChanging; }
    // Why the last change failed, in the user's language where it is ours (the helper's own
    // message is shown as it gave it); absent after a change that worked.
    const std::optional<QString>& error() const { return m_error; }
    // The end threshold the firmware kept after the last change, as the helper read it back.
    std::optional<std::int64_t> keptLimit() const { return m_keptLimit; }

signals:
    void isChangingChanged();
    // A change ended, done or not: error() and keptLimit() tell which.
    void finished();

private:
    void finish(int exitCode, bool crashed);

    Programs m_programs;
    QProcess* m_process = nullptr;
    bool m_isChanging = false;
    std::optional<QString> m_error;
    std::optional<std::int64_t> m_keptLimit;
};

} // namespace voltari
