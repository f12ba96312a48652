// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/WaybarStyle.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QPromise>
#include <QRegularExpression>
#include <QThreadPool>

#include <map>
#include <memory>
#include <utility>

namespace voltari {

namespace {

constexpr qint64 kMostBytes = 1 << 20;  // a stylesheet is a few kB; anything larger is not one

// Copies the text between comments and jumps over each comment whole, so a brace or semicolon
// inside one can't mislead the scan in waybarTrayBackground(). A comment that is never closed
// swallows the rest of the sheet.
QString withoutComments(const QString& css)
{
    QString text;
    text.reserve(css.size());
    qsizetype at = 0;
    while (at < css.size()) {
        const qsizetype open = css.indexOf(QLatin1String("/*"), at);
        if (open < 0) {
            text += QStringView(css).mid(at);
            break;
        }
        text += QStringView(css).mid(at, open - at);
        const qsizetype close = css.indexOf(QLatin1String("*/"), open + 2);
        if (close < 0) {
            break;
        }
        at = close + 2;
    }
    return text;
}

// A channel of rgb(): 0–255 or a percentage.
std::optional<int> channel(const QString& text)
{
    bool ok = false;
    const QString value = text.trimmed();
    if (value.endsWith(QLatin1Char('%'))) {
        const double percent = value.chopped(1).toDouble(&ok);
        return ok ? std::optional<int>(qBound(0, qRound(percent * 2.55), 255)) : std::nullopt;
    }
    const double number = value.toDouble(&ok);
    return ok ? std::optional<int>(qBound(0, qRound(number), 255)) : std::nullopt;
}

// An alpha or a factor, held to 0–1: "1.5" counts as 1. Percentages are not read here, so "50%"
// gives nothing.
std::optional<double> fraction(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(qBound(0.0, value, 1.0)) : std::nullopt;
}

using Definitions = std::map<QString, QColor>;

// A colour as GTK CSS writes it; absent for what this does not know (shade(), mix(), images).
std::optional<QColor> parseColor(const QString& raw, const Definitions& definitions)
{
    const QString text = raw.trimmed();
    // A reference resolves only against the names defined so far, so a colour has to be defined
    // above its use. An unknown name gives nothing rather than a default.
    if (text.startsWith(QLatin1Char('@'))) {
        const auto found = definitions.find(text.mid(1));
        return found != definitions.end() ? std::optional<QColor>(found->second) : std::nullopt;
    }
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open > 0 && text.endsWith(QLatin1Char(')'))) {
        const QString function = text.left(open).trimmed().toLower();
        const QString inside = text.mid(open + 1, text.size() - open - 2);
        if (function == QLatin1String("alpha")) {
            // alpha(colour, factor): the colour's own alpha times the factor.
            const qsizetype comma = inside.lastIndexOf(QLatin1Char(','));
            // The last comma separates the factor, because the colour may hold commas of its own,
            // and the recursion reads any form of colour there. alpha(rgba(0,0,0,0.8), 0.5) splits
            // into rgba(0,0,0,0.8) and 0.5 and ends with an alpha of 0.4.
            std::optional<QColor> color = comma > 0 ? parseColor(inside.left(comma), definitions) : std::nullopt;
            const std::optional<double> factor = comma > 0 ? fraction(inside.mid(comma + 1)) : std::nullopt;
            if (!color || !factor) {
                return std::nullopt;
            }
            color->setAlphaF(float(color->alphaF() * *factor));
            return color;
        }
        const QStringList parts = inside.split(QLatin1Char(','));
        if ((function == QLatin1String("rgb") && parts.size() == 3) || (function == QLatin1String("rgba") && parts.size() == 4)) {
            const std::optional<int> red = channel(parts[0]);
            const std::optional<int> green = channel(parts[1]);
            const std::optional<int> blue = channel(parts[2]);
            const std::optional<double> alpha = parts.size() == 4 ? fraction(parts[3]) : std::optional<double>(1.0);
            if (!red || !green || !blue || !alpha) {
                return std::nullopt;
            }
            // The alpha goes from 0–1 to the 0–255 that this constructor takes: 0.5 becomes 128.
            return QColor(*red, *green, *blue, qRound(*alpha * 255));
        }
        return std::nullopt;
    }
    // "none" is a known answer, fully transparent, and not an absent one: as a later declaration
    // it replaces a colour set earlier.
    if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        return QColor(Qt::transparent);
    }
    // #rgb, #rrggbb, the CSS names and "transparent".
    const QColor color(text);
    return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
}

// The colour of a `background` shorthand: its colour part, where it has one.
std::optional<QColor> shorthandColor(const QString& value, const Definitions& definitions)
{
    // The whole value is tried first, which keeps alpha(…) with its factor and lets plain colour
    // names through. The pattern below finds no bare names, only rgb(), rgba(), # and @ forms: in
    // "url(a.png) #101010" it picks out #101010.
    if (std::optional<QColor> whole = parseColor(value, definitions)) {
        return whole;
    }
    static const QRegularExpression part(QStringLiteral(R"((rgba?\([^)]*\)|#[0-9a-fA-F]{3,8}\b|@[\w-]+))"));
    const QRegularExpressionMatch match = part.match(value);
    return match.hasMatch() ? parseColor(match.captured(1), definitions) : std::nullopt;
}

// The last part of a selector ("window#waybar #tray" → "#tray").
QString subject(const QString& selector)
{
    // Any run of spaces and combinators counts as one separator, so "window#waybar>#tray" and
    // "window#waybar > #tray" both end in "#tray". Pseudo-classes stay attached: "#tray:hover" is
    // a different subject.
    static const QRegularExpression combinator(QStringLiteral(R"([\s>+~]+)"));
    const QStringList parts = selector.split(combinator, Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

// Blends `top` onto `bottom`, which is taken as opaque; its alpha is not read. White at an alpha
// of 0.2 over black gives 255 × 0.2 = 51 in each channel, #333333. The result is opaque.
QColor over(const QColor& top, const QColor& bottom)
{
    const double alpha = top.alphaF();
    const auto mixed = [alpha](int a, int b) { return qRound(a * alpha + b * (1 - alpha)); };
    return QColor(mixed(top.red(), bottom.red()), mixed(top.green(), bottom.green()), mixed(top.blue(), bottom.blue()));
}

// Gives empty bytes when the file can't be opened, which callers can't tell from an empty file. A
// file above the limit is cut off there, not refused.
QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(kMostBytes);
}

// The stylesheet at `path` with the sheets it imports (@import url("…") or "…", relative to its
// folder) in their place, four levels deep at most.
QByteArray readWithImports(const QString& path, int depth = 0)
{
    const QByteArray text = readSmallFile(path);
    // The depth limit also ends the recursion when sheets import each other in a circle. At the
    // limit the text is returned with its @import lines in place, and waybarTrayBackground() skips
    // those.
    if (depth >= 4 || !text.contains("@import")) {
        return text;
    }
    static const QRegularExpression import(QStringLiteral(R"(@import\s+(?:url\(\s*)?["']?([^"')\s;]+)["']?\s*\)?\s*;)"));
    QString sheet = QString::fromUtf8(text);
    QString result;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = import.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(sheet).mid(at, match.capturedStart() - at);
        QString target = match.captured(1);
        if (target.startsWith(QLatin1String("file://"))) {
            target = target.mid(7);
        }
        const QString resolved = QFileInfo(target).isAbsolute() ? target : QFileInfo(path).absolutePath() + QLatin1Char('/') + target;
        // The imported rules land before the rest of the importing sheet, so that sheet's own
        // later rules still win. A file that can't be read leaves just the line break.
        result += QString::fromUtf8(readWithImports(resolved, depth + 1)) + QLatin1Char('\n');
        at = match.capturedEnd();
    }
    result += QStringView(sheet).mid(at);
    return result.toUtf8();
}

// The order is the order of preference, as waybarStylePath() takes the first folder with a
// stylesheet. With a config home of ~/.config the first two entries are the same, and
// removeDuplicates() keeps the earlier one.
QStringList candidateFolders(const QString& configHome, const QString& home, const QStringList& configDirs)
{
    QStringList folders;
    if (!configHome.isEmpty()) {
        folders << configHome + QLatin1String("/waybar");
    }
    if (!home.isEmpty()) {
        folders << home + QLatin1String("/.config/waybar") << home + QLatin1String("/waybar");
    }
    for (const QString& dir : configDirs) {
        folders << dir + QLatin1String("/waybar");
    }
    folders.removeDuplicates();
    return folders;
}

} // namespace

// Reads the sheet once from top to bottom, collecting named colours and the last readable
// background of the tray and of the bar, then combines the two. Source order alone decides between
// rules; specificity is not weighed. Gives nothing when neither has a visible colour.
std::optional<QColor> waybarTrayBackground(const QByteArray& css)
{
    const QString text = withoutComments(QString::fromUtf8(css));
    Definitions definitions;
    std::optional<QColor> tray;
    std::optional<QColor> bar;
    qsizetype at = 0;
    while (at < text.size()) {
        // Whichever comes first, brace or semicolon, tells what starts at `at`: a one-line
        // at-rule, or a selector list with its block.
        const qsizetype brace = text.indexOf(QLatin1Char('{'), at);
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), at);
        // An at-rule ending in a semicolon before the next block: @define-color, @import.
        if (semicolon >= 0 && (brace < 0 || semicolon < brace)
            && text.mid(at, semicolon - at).trimmed().startsWith(QLatin1Char('@'))) {
            const QStringList words = text.mid(at, semicolon - at).trimmed().split(QRegularExpression(QStringLiteral("\\s+")));
            if (words.size() >= 3 && words[0] == QLatin1String("@define-color")) {
                // A value with spaces, such as "rgba(0, 0, 0, 0.5)", was split into several words,
                // so all from the third on are joined again. A value that can't be read leaves an
                // earlier definition of the name in force.
                if (const std::optional<QColor> color = parseColor(words.mid(2).join(QLatin1Char(' ')), definitions)) {
                    definitions[words[1]] = *color;
                }
            }
            at = semicolon + 1;
            continue;
        }
        if (brace < 0) {
            break;
        }
        // A block that is never closed ends the scan; what was found before it still counts.
        const qsizetype close = text.indexOf(QLatin1Char('}'), brace);
        if (close < 0) {
            break;
        }
        bool isTray = false;
        bool isBar = false;
        for (const QString& selector : text.mid(at, brace - at).split(QLatin1Char(','))) {
            const QString last = subject(selector.trimmed());
            isTray = isTray || last == QLatin1String("#tray");
            isBar = isBar || last == QLatin1String("window#waybar");
        }
        if (isTray || isBar) {
            for (const QString& declaration : text.mid(brace + 1, close - brace - 1).split(QLatin1Char(';'))) {
                const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
                if (colon < 0) {
                    continue;
                }
                const QString property = declaration.left(colon).trimmed().toLower();
                const QString value = declaration.mid(colon + 1).trimmed();
                std::optional<QColor> color;
                if (property == QLatin1String("background-color")) {
                    color = parseColor(value, definitions);
                } else if (property == QLatin1String("background")) {
                    color = shorthandColor(value, definitions);
                }
                // Only a colour that could be read replaces the earlier one, so an unreadable
                // value such as shade(…) leaves the previous background standing.
                if (color) {
                    (isTray ? tray : bar) = color;
                }
            }
        }
        at = close + 1;
    }
    // A translucent bar counts with its plain colour, its alpha dropped, since what lies behind it
    // is not known here. A fully transparent bar counts as having no colour.
    const std::optional<QColor> opaqueBar = bar && bar->alpha() > 0 ? std::optional<QColor>(QColor(bar->rgb())) : std::nullopt;
    if (tray && tray->alpha() == 255) {
        return tray;
    }
    // A translucent tray is blended onto the bar, or stands with its alpha dropped where the bar
    // has no colour. A fully transparent tray falls through to the bar's colour.
    if (tray && tray->alpha() > 0) {
        return opaqueBar ? over(*tray, *opaqueBar) : QColor(tray->rgb());
    }
    return opaqueBar;
}

// Only a regular file, or a link to one, counts; a folder without a stylesheet is passed over for
// the next one. Empty when none has it.
QString waybarStylePath(const QString& configHome, const QString& home, const QStringList& configDirs)
{
    for (const QString& folder : candidateFolders(configHome, home, configDirs)) {
        const QString path = folder + QLatin1String("/style.css");
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

// Only stores where to look. Nothing is watched or read until start().
WaybarStyleWatcher::WaybarStyleWatcher(QString configHome, QString home, QStringList configDirs, QString procRoot,
                                       QObject* parent)
    : QObject(parent)
    , m_configHome(std::move(configHome))
    , m_home(std::move(home))
    , m_configDirs(std::move(configDirs))
    , m_procRoot(std::move(procRoot))
{
}

WaybarStyleWatcher::~WaybarStyleWatcher() = default;

// The same list that waybarStylePath() searches, so the folders watched and the folders read can't
// drift apart.
QStringList WaybarStyleWatcher::folders() const
{
    return candidateFolders(m_configHome, m_home, m_configDirs);
}

// Does nothing when called again. The watcher has to exist before the first reread(), which adds
// the paths to it.
void WaybarStyleWatcher::start()
{
    if (m_watcher) {
        return;
    }
    m_watcher = new QFileSystemWatcher(this);
    const auto reread = [this] { this->reread(); };
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, reread);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, reread);
    this->reread();
}

// Before start() the process id is only remembered, and the first read uses it. Afterwards a
// changed id, or its loss, triggers a new read; the same id again does nothing.
void WaybarStyleWatcher::setTrayHostPid(std::optional<qint64> pid)
{
    if (pid == m_hostPid) {
        return;
    }
    m_hostPid = pid;
    if (m_watcher) {
        reread();
    }
}

// Renews the watches on the calling thread, then reads and parses on a pool thread. One read runs
// at a time: requests made meanwhile, however many, are merged into a single further read once it
// ends.
void WaybarStyleWatcher::reread()
{
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    // Editors replace the file, which drops it from the watch list; a folder made later is
    // seen in its parent (~/.config, ~), watched while it is missing.
    for (const QString& folder : folders()) {
        const QString path = folder + QLatin1String("/style.css");
        const QString parent = QFileInfo(folder).absolutePath();
        const bool exists = QFileInfo(folder).isDir();
        const QString watched = exists ? folder : parent;
        // A missing folder directly under one of m_configDirs is left alone: its parent is not
        // watched. For the others the parent is watched only if it exists itself.
        if (!m_watcher->directories().contains(watched) && QFileInfo(watched).isDir()
            && (exists || !m_configDirs.contains(parent))) {
            m_watcher->addPath(watched);
        }
        // The folder's watch reports files that come and go; an edit made in place needs a watch
        // on the file itself.
        if (!m_watcher->files().contains(path) && QFileInfo(path).isFile()) {
            m_watcher->addPath(path);
        }
    }
    // Shared because the pool stores the task as a std::function, which must be copyable, while a
    // QPromise can only be moved.
    auto promise = std::make_shared<QPromise<std::optional<QColor>>>();
    auto* answer = new QFutureWatcher<std::optional<QColor>>(this);
    // Connected before setFuture(), so that the finished signal can't be missed.
    connect(answer, &QFutureWatcher<std::optional<QColor>>::finished, this, [this, answer] {
        answer->deleteLater();
        // Cleared before the reread() below, which would otherwise only set m_readAgain and
        // return.
        m_reading = false;
        const std::optional<QColor> read = answer->future().result();
        // changed() is sent only for a different result, so saving a stylesheet with the same tray
        // colour stays silent. Losing the colour altogether is a change too.
        if (m_trayBackground != read) {
            m_trayBackground = read;
            emit changed();
        }
        if (std::exchange(m_readAgain, false)) {
            reread();
        }
    });
    answer->setFuture(promise->future());
    const QString comm = m_hostPid ? QStringLiteral("%1/%2/comm").arg(m_procRoot).arg(*m_hostPid) : QString();
    // The task captures copies and not `this`, so it touches no member from the pool thread and
    // can outlive this object.
    QThreadPool::globalInstance()->start([promise, comm, configHome = m_configHome, home = m_home, dirs = m_configDirs] {
        promise->start();
        // The kernel ends comm with a line break, hence the trim. With no process id, or a host of
        // another name, no stylesheet is read and the answer is no colour.
        const bool isWaybar = !comm.isEmpty() && readSmallFile(comm).trimmed() == "waybar";
        const QString path = isWaybar ? waybarStylePath(configHome, home, dirs) : QString();
        promise->addResult(path.isEmpty() ? std::nullopt : waybarTrayBackground(readWithImports(path)));
        promise->finish();
    });
}

} // namespace voltari
