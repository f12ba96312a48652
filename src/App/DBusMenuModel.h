// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace voltari {

// (id, properties, children): one node of a com.canonical.dbusmenu layout.
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// (id, properties): an item's properties, as GetGroupProperties answers them.
struct DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;

// The part of one EventGroup entry the menu reads (its data and timestamp mean nothing here).
struct DBusMenuEventRequest {
    int id = 0;
    QString eventId;
};

// What a flat, fixed menu answers to each com.canonical.dbusmenu request, as plain values in
// and out: no bus, no Qt objects, so it can be tested as tables and fuzzed. Items are numbered
// from 1 in the order of the labels; the root is 0.
//
// Every answer is bounded by the menu, whatever the request: ids are answered once each
// (duplicates and unknown ids cost nothing in the reply), and a request with more entries
// than kMaxRequestEntries is refused before any work (isWithinLimits).
class DBusMenuModel {
public:
    // Far above any menu a panel shows (ours has three entries and three properties each),
    // far below what makes a call expensive.
    static constexpr qsizetype kMaxRequestEntries = 256;
    // All the lists of one request together (ids, names, events and what their variants hold).
    static constexpr qsizetype kMaxEntriesInAll = 16 * kMaxRequestEntries;

    // Labels as shown; "_" is taken literally (escaped for the mnemonic syntax).
    explicit DBusMenuModel(std::vector<QString> labels = {});

    const std::vector<QString>& labels() const { return m_labels; }
    bool knows(int id) const;

    // A request listing `count` ids, property names or events may be served.
    static bool isWithinLimits(qsizetype count) { return count >= 0 && count <= kMaxRequestEntries; }

    // GetLayout: from `parentId` down `depth` levels (-1: all), with only `propertyNames`
    // (empty: all); absent for an unknown id.
    std::optional<DBusMenuLayoutItem> layout(int parentId, int depth, const QStringList& propertyNames) const;
    // GetGroupProperties: each known id once, in the order first asked; unknown ids left out.
    DBusMenuItemPropertiesList groupProperties(const QList<int>& ids, const QStringList& propertyNames) const;
    // GetProperty: absent for an unknown id or property.
    std::optional<QVariant> property(int id, const QString& name) const;

    struct EventsOutcome {
        QList<int> idErrors;        // unknown ids, each once, in the order sent
        std::vector<int> chosen;    // 0-based entries "clicked", each once, in the order sent
    };
    // Event and EventGroup.
    EventsOutcome events(const std::vector<DBusMenuEventRequest>& events) const;

    struct AboutToShowOutcome {
        QList<int> updatesNeeded;   // always empty: the menu never changes while it is open
        QList<int> idErrors;        // unknown ids, each once
    };
    // AboutToShow and AboutToShowGroup.
    AboutToShowOutcome aboutToShow(const QList<int>& ids) const;

private:
    QVariantMap itemProperties(int id, const QStringList& propertyNames) const;
    QList<int> unknownIds(const QList<int>& ids) const;

    std::vector<QString> m_labels;
};

} // namespace voltari
