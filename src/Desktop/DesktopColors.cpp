// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/DesktopColors.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace voltari {

namespace {

// A ceiling on bytes read, 1,048,576 in all, so that a huge file cannot fill memory.
constexpr qint64 kMostBytes = 1 << 20;  // a kdeglobals is a few kB; anything larger is not one

// Gives an empty array when the file cannot be opened. Both parsers below find nothing in an empty
// text, so a missing file and a blank one lead to the same defaults.
QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Reads up to the ceiling and stops: a longer file comes back cut off there, not refused.
    return file.read(kMostBytes);
}

// "35,38,41" or "35,38,41,255".
std::optional<QColor> parseColor(const QByteArray& value)
{
    const QList<QByteArray> parts = value.split(',');
    // The count is checked first because the loop below uses the part's index to write into four
    // slots.
    if (parts.size() != 3 && parts.size() != 4) {
        return std::nullopt;
    }
    // Alpha starts at 255, so "35,38,41" gives an opaque colour and only a fourth part changes
    // that.
    int channels[4] = {0, 0, 0, 255};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const int channel = parts[i].trimmed().toInt(&ok);
        // One bad part voids the whole value: "35,38,300" and "35,,41" both give no colour.
        if (!ok || channel < 0 || channel > 255) {
            return std::nullopt;
        }
        channels[i] = channel;
    }
    return QColor(channels[0], channels[1], channels[2], channels[3]);
}

// The value of `key` in `[group]` of an INI-style KDE settings file.
QString iniValue(const QByteArray& text, QByteArrayView group, QByteArrayView key)
{
    bool inGroup = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            // The header must match whole, so a nested one such as "[Theme][Other]" ends the group
            // instead of continuing it.
            inGroup = line == QByteArray("[") + group.toByteArray() + "]";
        } else if (inGroup) {
            const qsizetype equals = line.indexOf('=');
            // Skips lines without "=" or with nothing before it. The trimmed key must match
            // exactly: "name = x" answers to "name" with "x", while "name[de]=x" does not. The
            // first match wins.
            if (equals > 0 && QByteArrayView(line).first(equals).trimmed() == key) {
                return QString::fromUtf8(line.mid(equals + 1).trimmed());
            }
        }
    }
    return {};
}

} // namespace

// Looks up with find() at both levels, so asking for an unknown group or key adds no entry and
// gives nullopt.
std::optional<QColor> ColorScheme::color(const QString& group, const QString& key) const
{
    const auto found = groups.find(group);
    if (found == groups.end()) {
        return std::nullopt;
    }
    const auto value = found->second.find(key);
    return value == found->second.end() ? std::nullopt : std::optional<QColor>(value->second);
}

std::optional<ColorScheme> parseColorScheme(const QByteArray& text)
{
    ColorScheme scheme;
    // The colour group being read, empty while lines are to be skipped, as under "[General]" or
    // before the first header. For "[Colors:Window]", 15 characters long, mid(8, 6) leaves
    // "Window".
    QString group;
    bool any = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            // Only plain "[Colors:Name]": "[Colors:Window][Inactive]" and the like are variants.
            group = line.startsWith("[Colors:") && line.endsWith(']') && line.count('[') == 1
                        ? QString::fromUtf8(line.mid(8, line.size() - 9))
                        : QString();
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (group.isEmpty() || equals <= 0) {
            continue;
        }
        // An entry that is not a colour is passed over without spoiling the rest of the scheme. If
        // a key is repeated within a group, the last valid one stays.
        if (const std::optional<QColor> color = parseColor(line.mid(equals + 1))) {
            scheme.groups[group][QString::fromUtf8(line.first(equals).trimmed())] = *color;
            any = true;
        }
    }
    return any ? std::optional<ColorScheme>(std::move(scheme)) : std::nullopt;
}

std::optional<QPalette> paletteFromColorScheme(const ColorScheme& scheme)
{
    const auto at = [&](const char* group, const char* key) {
        return scheme.color(QString::fromLatin1(group), QString::fromLatin1(key));
    };
    // These two are required because they stand in for other colours the scheme leaves out;
    // without both there is no palette.
    const std::optional<QColor> window = at("Window", "BackgroundNormal");
    const std::optional<QColor> windowText = at("Window", "ForegroundNormal");
    if (!window || !windowText) {
        return std::nullopt;
    }
    const QColor button = at("Button", "BackgroundNormal").value_or(*window);
    QPalette palette(button, *window);  // light, mid, dark and shadow from the button colour
    // Writes the role for the active, inactive and disabled states at once, which is why the
    // disabled colours are set after all these calls: earlier, they would be overwritten.
    const auto set = [&](QPalette::ColorRole role, const std::optional<QColor>& color, const QColor& fallback) {
        palette.setColor(QPalette::All, role, color.value_or(fallback));
    };
    set(QPalette::WindowText, windowText, *windowText);
    set(QPalette::ButtonText, at("Button", "ForegroundNormal"), *windowText);
    set(QPalette::Base, at("View", "BackgroundNormal"), *window);
    set(QPalette::AlternateBase, at("View", "BackgroundAlternate"), *window);
    set(QPalette::Text, at("View", "ForegroundNormal"), *windowText);
    set(QPalette::Highlight, at("Selection", "BackgroundNormal"), QColor(0x3d, 0xae, 0xe9));
    set(QPalette::HighlightedText, at("Selection", "ForegroundNormal"), Qt::white);
    set(QPalette::ToolTipBase, at("Tooltip", "BackgroundNormal"), *window);
    set(QPalette::ToolTipText, at("Tooltip", "ForegroundNormal"), *windowText);
    set(QPalette::Link, at("View", "ForegroundLink"), QColor(0x1d, 0x99, 0xf3));
    set(QPalette::LinkVisited, at("View", "ForegroundVisited"), QColor(0x9b, 0x59, 0xb6));
    set(QPalette::PlaceholderText, at("View", "ForegroundInactive"), *windowText);
    const QColor inactive = at("Window", "ForegroundInactive").value_or(*windowText);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, inactive);
    }
    return palette;
}

PlasmaColors readPlasmaColors(const QString& configHome, const QStringList& dataDirs)
{
    PlasmaColors colors;
    const std::optional<ColorScheme> globals = parseColorScheme(readSmallFile(configHome + QStringLiteral("/kdeglobals")));
    if (globals) {
        colors.palette = paletteFromColorScheme(*globals);
    }
    QString style = iniValue(readSmallFile(configHome + QStringLiteral("/plasmarc")), "Theme", "name");
    // The name becomes a folder in the path below, so one with a slash or a leading dot, such as
    // "../x", is replaced by "default" and the lookup stays under desktoptheme.
    if (style.isEmpty() || style.contains(QLatin1Char('/')) || style.startsWith(QLatin1Char('.'))) {
        style = QStringLiteral("default");
    }
    std::optional<ColorScheme> panel;
    for (const QString& dir : dataDirs) {
        const QString path = dir + QStringLiteral("/plasma/desktoptheme/") + style + QStringLiteral("/colors");
        // The first folder holding the file ends the search, even if no colour can be read from
        // it; later folders are not tried.
        if (QFile::exists(path)) {
            panel = parseColorScheme(readSmallFile(path));
            break;
        }
    }
    // One scheme supplies both panel colours. If the style has its own, a colour missing there
    // stays absent and is not filled in from kdeglobals.
    const ColorScheme* source = panel ? &*panel : (globals ? &*globals : nullptr);
    if (source) {
        colors.panelText = source->color(QStringLiteral("Window"), QStringLiteral("ForegroundNormal"));
        colors.panelBackground = source->color(QStringLiteral("Window"), QStringLiteral("BackgroundNormal"));
    }
    return colors;
}

QPalette darkGtkPalette()
{
    ColorScheme scheme;
    // QColor::fromRgb ignores the alpha byte, so six-digit values come out opaque.
    const auto set = [&](const char* group, const char* key, QRgb rgb) {
        scheme.groups[QString::fromLatin1(group)][QString::fromLatin1(key)] = QColor::fromRgb(rgb);
    };
    set("Window", "BackgroundNormal", 0x353535);
    set("Window", "ForegroundNormal", 0xeeeeec);
    set("Window", "ForegroundInactive", 0x9a9a98);
    set("View", "BackgroundNormal", 0x2d2d2d);
    set("View", "BackgroundAlternate", 0x323232);
    set("View", "ForegroundNormal", 0xffffff);
    set("View", "ForegroundInactive", 0x9a9a98);
    set("View", "ForegroundLink", 0x78aeed);
    set("View", "ForegroundVisited", 0xdc8add);
    set("Button", "BackgroundNormal", 0x3a3a3a);
    set("Button", "ForegroundNormal", 0xeeeeec);
    set("Selection", "BackgroundNormal", 0x15539e);
    set("Selection", "ForegroundNormal", 0xffffff);
    set("Tooltip", "BackgroundNormal", 0x1c1c1c);
    set("Tooltip", "ForegroundNormal", 0xffffff);
    // Dereferencing relies on both normal Window colours being set above; without either, the
    // optional would be empty.
    return *paletteFromColorScheme(scheme);
}

// The variable is a colon-separated list. "ubuntu:KDE" and "kde" match; an entry that merely
// contains the letters does not.
bool isPlasmaSession(const QString& currentDesktop)
{
    return currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts).contains(QLatin1String("KDE"), Qt::CaseInsensitive);
}

PlasmaColorWatcher::PlasmaColorWatcher(QString configHome, QStringList dataDirs, QObject* parent)
    : QObject(parent), m_configHome(std::move(configHome)), m_dataDirs(std::move(dataDirs))
{
}

PlasmaColorWatcher::~PlasmaColorWatcher() = default;

void PlasmaColorWatcher::start()
{
    // The watcher's existence marks that start() has run, so a second call adds no second set of
    // connections.
    if (m_watcher) {
        return;
    }
    m_watcher = new QFileSystemWatcher(this);
    m_watcher->addPath(m_configHome);
    for (const char* name : {"kdeglobals", "plasmarc"}) {
        const QString path = m_configHome + QLatin1Char('/') + QLatin1String(name);
        // A file not there yet is skipped; its creation shows up as a change of the folder, and
        // reread() then adds it.
        if (QFile::exists(path)) {
            m_watcher->addPath(path);
        }
    }
    const auto reread = [this] { this->reread(); };
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, reread);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, reread);
    // Comes after the watching is set up, so a change made during this first read is still
    // noticed.
    this->reread();
}

void PlasmaColorWatcher::reread()
{
    // One read runs at a time. However many signals arrive meanwhile, they leave a single flag and
    // cause one further read.
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    // A replaced file drops out of the watch list: add it again.
    for (const char* name : {"kdeglobals", "plasmarc"}) {
        const QString path = m_configHome + QLatin1Char('/') + QLatin1String(name);
        if (!m_watcher->files().contains(path) && QFile::exists(path)) {
            m_watcher->addPath(path);
        }
    }
    // The watcher belongs to this object: destroyed with it, it drops a late answer.
    auto promise = std::make_shared<QPromise<PlasmaColors>>();
    auto* answer = new QFutureWatcher<PlasmaColors>(this);
    connect(answer, &QFutureWatcher<PlasmaColors>::finished, this, [this, answer] {
        answer->deleteLater();
        // Cleared before the reread() below, which would otherwise only set the flag again and
        // return.
        m_reading = false;
        const PlasmaColors read = answer->future().result();
        // m_colors is empty until the first read, so that result is always announced, even with no
        // colours in it; later ones only if they differ.
        if (m_colors != read) {
            m_colors = read;
            emit changed(read);
        }
        if (std::exchange(m_readAgain, false)) {
            reread();
        }
    });
    // Set after connecting, so that finished() cannot fire before anyone listens.
    answer->setFuture(promise->future());
    // The job holds copies of the paths and shares the promise, touching no member, so this object
    // may be destroyed while the read is still running.
    QThreadPool::globalInstance()->start([promise, configHome = m_configHome, dataDirs = m_dataDirs] {
        promise->start();
        promise->addResult(readPlasmaColors(configHome, dataDirs));
        promise->finish();
    });
}

} // namespace voltari
