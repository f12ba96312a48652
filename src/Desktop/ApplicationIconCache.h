// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/AppEnergy.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace voltari {

// Application icons by the name or path their desktop entry gives, each looked up once: the
// theme search walks several directories and parses index files, which a 2-second refresh
// must not repeat. The lookup, the read and the decoding run on a worker thread (a theme file
// may be on a slow disk, or be a FIFO that an open would wait on for ever), so an icon is null
// until it has loaded; iconLoaded() then tells the views to ask again. What it holds is a
// picture in memory, drawn without touching a file. Lives as long as the dashboard; its
// methods are for the main thread.
class ApplicationIconCache : public QObject {
    Q_OBJECT

public:
    // Image files larger than this are no icon.
    static constexpr std::size_t kMaximumFileBytes = 4 * 1024 * 1024;

    // Icons scaled to fit the first of `sizes` (in pixels; looked up for it) and each other:
    // by default 24-point rows at scale 1 and 2.
    explicit ApplicationIconCache(QObject* parent = nullptr) : ApplicationIconCache({24, 48}, parent) {}
    explicit ApplicationIconCache(std::vector<int> sizes, QObject* parent = nullptr);
    ~ApplicationIconCache() override;

    // The icon for a theme name (the current theme, its parents, hicolor, then the unthemed
    // pixmaps) or an absolute path to an image file. Null while it loads, and for good when
    // there is none (the views then draw the generic symbol).
    QIcon icon(const IconRef& icon);

    // Sources asked for so far, loaded or not.
    std::size_t lookups() const { return m_icons.size(); }
    // Sources whose load has not finished.
    std::size_t pending() const { return m_pending; }

    // The images a file's bytes decode to at `sizes`, aspect kept; empty when they are no image.
    // Pure; runs on the worker.
    static std::vector<QImage> decodeIcon(const QByteArray& bytes, const std::vector<int>& sizes);

signals:
    // A load finished with an icon; views showing `source` should ask for it again.
    void iconLoaded(const QString& source);

private:
    struct Shared;
    void finish(const std::string& source, const std::vector<QImage>& images);

    std::vector<int> m_sizes;
    std::unordered_map<std::string, QIcon> m_icons;
    std::size_t m_pending = 0;
    std::shared_ptr<Shared> m_shared;
};

} // namespace voltari
