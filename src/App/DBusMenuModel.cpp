// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/DBusMenuModel.h"

#include <QSet>

namespace voltari {

namespace {

// Computes a flat menu's answers from its labels alone. Requests pass through knows() before
// itemProperties() builds an item's property map, because that lookup indexes the labels
// unchecked. Ids are positions shifted by one, as the root takes 0, so chosen entries are shifted
// back before they leave. Apart from the labels, which the query methods only read, no state lasts
// between calls.
constexpr int kRootId = 0;

// dbusmenu labels use "_" for a mnemonic; a literal one is doubled.
QString escapedLabel(const QString& label)
{
    QString escaped = label;
    // "a_b" becomes "a__b", which hosts show as "a_b".
    return escaped.replace(QLatin1Char('_'), QStringLiteral("__"));
}

} // namespace

DBusMenuModel::DBusMenuModel(std::vector<QString> labels) : m_labels(std::move(labels)) {}

// With three labels, 0 to 3 are known; -1 and 4 are not.
bool DBusMenuModel::knows(int id) const
{
    return id >= kRootId && qsizetype(id) <= qsizetype(m_labels.size());
}

// Requires knows(id). Requested names that the item lacks are skipped, and repeated ones collapse
// in the map.
QVariantMap DBusMenuModel::itemProperties(int id, const QStringList& propertyNames) const
{
    QVariantMap all;
    if (id == kRootId) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else {
        // Item 1 is label 0.
        all.insert(QStringLiteral("label"), escapedLabel(m_labels[std::size_t(id - 1)]));
        all.insert(QStringLiteral("enabled"), true);
        all.insert(QStringLiteral("visible"), true);
    }
    if (propertyNames.isEmpty()) {
        return all;
    }
    QVariantMap chosen;
    for (const QString& name : propertyNames) {
        if (auto found = all.constFind(name); found != all.constEnd()) {
            chosen.insert(name, *found);
        }
    }
    return chosen;
}

std::optional<DBusMenuLayoutItem> DBusMenuModel::layout(int parentId, int depth, const QStringList& propertyNames) const
{
    if (!knows(parentId)) {
        return std::nullopt;
    }
    DBusMenuLayoutItem item{parentId, itemProperties(parentId, propertyNames), {}};
    // Any depth but 0 gives the same result, as there is just one level below the root. An
    // ordinary item has no children at any depth.
    if (parentId == kRootId && depth != 0) {
        for (int id = 1; id <= int(m_labels.size()); ++id) {
            item.children.append(DBusMenuLayoutItem{id, itemProperties(id, propertyNames), {}});
        }
    }
    return item;
}

DBusMenuItemPropertiesList DBusMenuModel::groupProperties(const QList<int>& ids, const QStringList& propertyNames) const
{
    DBusMenuItemPropertiesList result;
    // One slot per id, root included, so an id indexes it directly: three labels make four slots.
    std::vector<bool> answered(m_labels.size() + 1, false);
    for (int id : ids) {
        // knows() has to come first; it keeps the index in range.
        if (knows(id) && !answered[std::size_t(id)]) {
            answered[std::size_t(id)] = true;
            result.append(DBusMenuItemProperties{id, itemProperties(id, propertyNames)});
        }
    }
    return result;
}

std::optional<QVariant> DBusMenuModel::property(int id, const QString& name) const
{
    if (!knows(id)) {
        return std::nullopt;
    }
    const QVariantMap properties = itemProperties(id, {name});
    if (auto found = properties.constFind(name); found != properties.constEnd()) {
        return *found;
    }
    return std::nullopt;
}

QList<int> DBusMenuModel::unknownIds(const QList<int>& ids) const
{
    QList<int> unknown;
    // Remembers reported ids, so a repeated unknown id is listed once.
    QSet<int> seen;
    for (int id : ids) {
        if (!knows(id) && !seen.contains(id)) {
            seen.insert(id);
            unknown.append(id);
        }
    }
    return unknown;
}

DBusMenuModel::EventsOutcome DBusMenuModel::events(const std::vector<DBusMenuEventRequest>& events) const
{
    EventsOutcome outcome;
    QList<int> ids;
    std::vector<bool> chosen(m_labels.size() + 1, false);
    for (const DBusMenuEventRequest& event : events) {
        // Collected whatever the event's name, so an unknown id is reported for "opened" too.
        ids.append(event.id);
        // "opened", "closed", "hovered" and clicks on the root are only news.
        if (knows(event.id) && event.id != kRootId && event.eventId == QLatin1String("clicked")
            && !chosen[std::size_t(event.id)]) {
            // A second click on the same item in one group is ignored.
            chosen[std::size_t(event.id)] = true;
            // From the 1-based id to the label's index.
            outcome.chosen.push_back(event.id - 1);
        }
    }
    outcome.idErrors = unknownIds(ids);
    return outcome;
}

DBusMenuModel::AboutToShowOutcome DBusMenuModel::aboutToShow(const QList<int>& ids) const
{
    return AboutToShowOutcome{{}, unknownIds(ids)};
}

} // namespace voltari
