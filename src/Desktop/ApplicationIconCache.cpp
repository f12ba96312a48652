// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/ApplicationIconCache.h"

#include "Desktop/IconThemeLookup.h"
#include "Platform/Linux/FileDescriptor.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QRunnable>
#include <QThreadPool>

#include <mutex>

#include <fcntl.h>

namespace voltari {

// What a load on the worker shares with the cache: the cache's address while it lives.
struct ApplicationIconCache::Shared {
    std::mutex mutex;
    ApplicationIconCache* owner = nullptr;
};

namespace {

std::vector<std::string> localPaths(const QStringList& directories)
{
    std::vector<std::string> paths;
    for (const QString& directory : directories) {
        if (!directory.startsWith(QLatin1Char(':'))) {  // a Qt resource, not a directory
            paths.push_back(QFile::encodeName(directory).toStdString());
        }
    }
    return paths;
}

// One worker for every icon: loads are rare (once per application) and need no hurry.
QThreadPool& iconPool()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;  // never deleted: a load may outlive every window
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(30'000);
        return created;
    }();
    return *pool;
}

} // namespace

ApplicationIconCache::ApplicationIconCache(std::vector<int> sizes, QObject* parent)
    : QObject(parent)
    , m_sizes(std::move(sizes))
    , m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

ApplicationIconCache::~ApplicationIconCache()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->owner = nullptr;
}

QIcon ApplicationIconCache::icon(const IconRef& icon)
{
    if (!icon || icon->source.empty()) {
        return {};
    }
    const auto found = m_icons.find(icon->source);
    if (found != m_icons.end()) {
        return found->second;
    }
    m_icons.emplace(icon->source, QIcon());
    ++m_pending;
    IconSearchPaths paths;
    paths.themeName = QFile::encodeName(QIcon::themeName()).toStdString();
    paths.themeDirectories = localPaths(QIcon::themeSearchPaths());
    paths.pixmapDirectories = localPaths(QIcon::fallbackSearchPaths());
    paths.pixmapDirectories.push_back("/usr/share/pixmaps");
    iconPool().start([source = icon->source, paths = std::move(paths), sizes = m_sizes, shared = m_shared] {
        std::vector<QImage> images;
        if (const auto file = resolveIconFile(source, paths, sizes.empty() ? 24 : sizes.front())) {
            if (const auto bytes = readWholeFile(AT_FDCWD, file->c_str(), kMaximumFileBytes)) {
                images = decodeIcon(QByteArray::fromStdString(*bytes), sizes);
            }
        }
        const std::lock_guard lock(shared->mutex);
        if (ApplicationIconCache* owner = shared->owner) {
            QMetaObject::invokeMethod(owner, [owner, source, images] { owner->finish(source, images); },
                                      Qt::QueuedConnection);
        }
    });
    return {};
}

std::vector<QImage> ApplicationIconCache::decodeIcon(const QByteArray& bytes, const std::vector<int>& sizes)
{
    std::vector<QImage> images;
    for (const int side : sizes) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize natural = reader.size();
        if (natural.isValid() && !natural.isEmpty()) {
            // Vector images render at the size asked for; others are decoded, then scaled.
            reader.setScaledSize(natural.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        }
        QImage image = reader.read();
        if (image.isNull()) {
            return {};
        }
        if (image.width() > side || image.height() > side) {
            image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        images.push_back(std::move(image));
    }
    return images;
}

void ApplicationIconCache::finish(const std::string& source, const std::vector<QImage>& images)
{
    --m_pending;
    if (images.empty()) {
        return;  // stays null: the generic symbol
    }
    QIcon icon;
    for (const QImage& image : images) {
        icon.addPixmap(QPixmap::fromImage(image));
    }
    m_icons[source] = icon;
    emit iconLoaded(QString::fromStdString(source));
}

} // namespace voltari
