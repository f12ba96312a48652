// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

namespace voltari {

// An icon theme directory of our own that a tray host searches (the item's IconThemePath):
// `<root>/hicolor/scalable/status/<name>.svg`, hicolor's layout, so GTK, GNOME Shell and KDE's
// icon loader find the files through the hicolor index they already have. Directories are
// made 0700 and files are replaced atomically (a host may read one at any time). A name is
// written once per instance: the name stands for the picture, so it is never rewritten.
class RuntimeIconTheme {
public:
    // `root` is the theme path, e.g. $XDG_RUNTIME_DIR/voltari/icons (last component "icons":
    // Plasma takes the one before it as the application's name).
    explicit RuntimeIconTheme(QString root);

    // The default: voltari/icons in the user's runtime directory.
    static QString defaultRoot();

    const QString& root() const { return m_root; }
    QString filePath(const QString& name) const;
    // Writes `svg` as `name` unless this instance already wrote that name; false on failure.
    bool ensure(const QString& name, const QByteArray& svg);

private:
    QString m_root;
    QSet<QString> m_written;
};

} // namespace voltari
