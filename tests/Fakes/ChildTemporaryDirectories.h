// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

namespace voltari::testing {

// For a death test whose child ends by exit() or _exit(), skipping the destructors of its
// temporary directories: while this lives, temporary directories (of this process, and of the
// child, which starts with this environment) are made inside one that this process removes.
class ChildTemporaryDirectories {
public:
    ChildTemporaryDirectories() : m_before(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(m_scratch.path()));
    }
    ~ChildTemporaryDirectories()
    {
        if (m_before.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", m_before);
        }
    }
    ChildTemporaryDirectories(const ChildTemporaryDirectories&) = delete;
    ChildTemporaryDirectories& operator=(const ChildTemporaryDirectories&) = delete;

private:
    QByteArray m_before;
    QTemporaryDir m_scratch;
};

} // namespace voltari::testing
