// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/ApplicationIconCache.h"

#include <QFileInfo>

namespace voltari {

QIcon ApplicationIconCache::icon(const IconRef& icon)
{
    if (!icon || icon->source.empty()) {
        return {};
    }
    auto found = m_icons.find(icon->source);
    if (found == m_icons.end()) {
        found = m_icons.emplace(icon->source, lookUp(icon->source)).first;
    }
    return found->second;
}

QIcon ApplicationIconCache::lookUp(const std::string& source)
{
    const QString name = QString::fromStdString(source);
    const QFileInfo file(name);
    if (file.isAbsolute()) {
        if (!file.isFile()) {
            return {};
        }
        QIcon image(name);
        return image.pixmap(QSize(24, 24)).isNull() ? QIcon() : image;  // not an image
    }
    QIcon themed = QIcon::fromTheme(name);
    if (themed.isNull()) {
        // Older entries name a file in the pixmap directories, extension included ("foo.png").
        const QString stem = file.completeBaseName();
        if (stem != name && !stem.isEmpty()) {
            themed = QIcon::fromTheme(stem);
        }
    }
    return themed;
}

} // namespace voltari
