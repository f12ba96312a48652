// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/RuntimeIconTheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace voltari {

namespace {

constexpr auto kSubdirectory = "hicolor/scalable/status";

// Makes `path` and its missing parents, each 0700 from the start.
bool makePrivateDirectories(const QString& path)
{
    if (QDir(path).exists()) {
        return true;
    }
    const QString parent = QFileInfo(path).absolutePath();
    if (parent != path && !makePrivateDirectories(parent)) {
        return false;
    }
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) || QDir(path).exists();
}

} // namespace

RuntimeIconTheme::RuntimeIconTheme(QString root) : m_root(std::move(root)) {}

QString RuntimeIconTheme::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1String("/voltari/icons");
}

QString RuntimeIconTheme::filePath(const QString& name) const
{
    return m_root + QLatin1Char('/') + QLatin1String(kSubdirectory) + QLatin1Char('/') + name + QLatin1String(".svg");
}

bool RuntimeIconTheme::ensure(const QString& name, const QByteArray& svg)
{
    if (m_written.contains(name)) {
        return true;
    }
    if (m_root.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return false;
    }
    if (!makePrivateDirectories(m_root + QLatin1Char('/') + QLatin1String(kSubdirectory))) {
        return false;
    }
    QSaveFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size()) {
        return false;
    }
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!file.commit()) {
        return false;
    }
    m_written.insert(name);
    return true;
}

} // namespace voltari
