// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/GtkTheme.h"


#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace voltari {

namespace {

// The CSS files of GTK 3's built-in themes (libgtk-3's resources, 3.24).
struct BuiltInTheme {
    const char* name;
    // False sends a dark request past this entry to the search on disk, while a plain request
    // still matches it.
    bool hasDarkVariant;
};
constexpr BuiltInTheme kBuiltInThemes[] = {
    {"Adwaita", true},
    {"HighContrast", false},
    {"HighContrastInverse", false},
};

// Matches "dark" anywhere in the name, in either case. HighContrastInverse lacks that word, so it
// needs its own test.
bool nameSaysDark(const QString& name)
{
    return name.contains(QLatin1String("dark"), Qt::CaseInsensitive)
        || name.compare(QLatin1String("HighContrastInverse"), Qt::CaseInsensitive) == 0;
}

// gtk-3.0 up to gtk-3.24, as GTK tries them (newest first).
bool themeHasFile(const QStringList& themeDirs, const QString& name, const QString& file)
{
    for (const QString& dir : themeDirs) {
        const QString base = dir + QLatin1Char('/') + name + QLatin1Char('/');
        // Steps by two, so just the even minors are tried: 24, 22 and so on down to 0, thirteen
        // paths for each directory.
        for (int minor = 24; minor >= 0; minor -= 2) {
            if (QFileInfo::exists(base + QStringLiteral("gtk-3.%1/").arg(minor) + file)) {
                return true;
            }
        }
    }
    return false;
}

// Tries exactly one variant and never substitutes the other; an empty result leaves the fallback
// to loadedGtkTheme.
std::optional<LoadedGtkTheme> tryLoad(const QString& name, bool dark, const QStringList& themeDirs)
{
    if (name.isEmpty()) {
        return std::nullopt;
    }
    for (const BuiltInTheme& theme : kBuiltInThemes) {
        // Built-in names match case-sensitively and need no file. A dark request for
        // "HighContrast" fails here and goes on to look for a gtk-dark.css.
        if (name == QLatin1String(theme.name) && (!dark || theme.hasDarkVariant)) {
            return LoadedGtkTheme{name, dark || nameSaysDark(name)};
        }
    }
    if (themeHasFile(themeDirs, name, dark ? QStringLiteral("gtk-dark.css") : QStringLiteral("gtk.css"))) {
        return LoadedGtkTheme{name, dark || nameSaysDark(name)};
    }
    return std::nullopt;
}

} // namespace

LoadedGtkTheme loadedGtkTheme(const GtkThemeRequest& request, const QStringList& themeDirs)
{
    // The dark variant has to be tried first, or the plain theme would win whenever it exists. For
    // {"HighContrastInverse", true} without a gtk-dark.css on disk, this attempt fails and the
    // plain one below still reports dark, because of the name.
    if (request.prefersDark) {
        if (auto theme = tryLoad(request.name, true, themeDirs)) {
            return *theme;
        }
    }
    if (auto theme = tryLoad(request.name, false, themeDirs)) {
        return *theme;
    }
    return {QStringLiteral("Adwaita"), false};
}

QStringList gtkThemeDirs()
{
    QStringList dirs;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    dirs << (dataHome.isEmpty() ? QDir::homePath() + QLatin1String("/.local/share") : dataHome) + QLatin1String("/themes");
    dirs << QDir::homePath() + QLatin1String("/.themes");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) {
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    }
    // An empty entry, as in "/a::/b", is dropped; kept, it would add "/themes" at the root.
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        dirs << dir + QLatin1String("/themes");
    }
    return dirs;
}

std::optional<GtkThemeRequest> gtkThemeFromEnvironment(const QString& value)
{
    if (value.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return GtkThemeRequest{value, false};
    }
    // "Adwaita:dark" has its colon at 7, giving "Adwaita" and "dark". Another suffix means not
    // dark, and ":dark" gives an empty name, which tryLoad rejects.
    return GtkThemeRequest{value.left(colon), value.mid(colon + 1).compare(QLatin1String("dark"), Qt::CaseInsensitive) == 0};
}

GtkSettingsFile parseGtkSettingsFile(const QByteArray& text)
{
    GtkSettingsFile settings;
    bool inSettings = false;
    // Lines are handled in order, so a repeated key takes its last accepted value.
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) {
            continue;
        }
        if (line.startsWith('[')) {
            // The header must match exactly, case included; a different section switches key
            // reading off again.
            inSettings = line == "[Settings]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inSettings || equals < 0) {
            continue;
        }
        const QByteArray key = line.left(equals).trimmed();
        QByteArray value = line.mid(equals + 1).trimmed();
        // The size check keeps a lone quote, which both starts and ends the value, from counting
        // as a pair.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            value = value.mid(1, value.size() - 2);
        }
        if (key == "gtk-theme-name" && !value.isEmpty()) {
            settings.themeName = QString::fromUtf8(value);
        } else if (key == "gtk-application-prefer-dark-theme") {
            const QByteArray lower = value.toLower();
            // An unrecognised or empty value stores false instead of leaving the field absent, so
            // it still overrides the system file when merged.
            settings.prefersDark = lower == "1" || lower == "true" || lower == "yes";
        }
    }
    return settings;
}

GtkSettingsFile readGtkSettingsFiles()
{
    const auto read = [](const QString& path) {
        QFile file(path);
        // A settings file is a few lines; a larger or special one is not read.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            // With both fields absent, an unreadable file changes nothing in the merge.
            return GtkSettingsFile{};
        }
        return parseGtkSettingsFile(file.read(64 * 1024));
    };
    GtkSettingsFile merged = read(QStringLiteral("/etc/gtk-3.0/settings.ini"));
    const GtkSettingsFile user =
        read(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1String("/gtk-3.0/settings.ini"));
    if (user.themeName) {
        merged.themeName = user.themeName;
    }
    // Tests presence, not the value: a user's explicit false replaces the system's true. Each key
    // merges separately, so a file setting just one keeps the other from the system.
    if (user.prefersDark) {
        merged.prefersDark = user.prefersDark;
    }
    return merged;
}

} // namespace voltari
