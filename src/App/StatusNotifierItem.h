// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace voltari {

// One picture of an item's icon as the protocol carries it: ARGB32, bytes in network order.
struct StatusNotifierPixmap {
    int width = 0;
    int height = 0;
    QByteArray argbBigEndian;

    static StatusNotifierPixmap fromImage(const QImage& image);
    bool operator==(const StatusNotifierPixmap&) const = default;
};
using StatusNotifierPixmaps = QList<StatusNotifierPixmap>;

// (icon name, icon pixmaps, title, description); the description may hold simple markup.
struct StatusNotifierToolTip {
    QString iconName;
    StatusNotifierPixmaps pixmaps;
    QString title;
    QString description;

    bool operator==(const StatusNotifierToolTip&) const = default;
};

// What the item shows. Each field reaches the host through its property; a change is
// announced with the signal the hosts listen for, and only then.
struct StatusNotifierContent {
    QString title;                  // NewTitle
    QString status = QStringLiteral("Active");  // NewStatus
    StatusNotifierPixmaps pixmaps;  // NewIcon
    // A name in iconThemePath, for hosts that recolour symbolic icons; empty for the others,
    // which then take the pixmaps.
    QString iconName;               // NewIcon
    QString iconThemePath;          // NewIconThemePath
    QString iconAccessibleDescription;          // NewIcon
    StatusNotifierToolTip toolTip;  // NewToolTip
    QString label;                  // XAyatanaNewLabel
    QString labelGuide;             // XAyatanaNewLabel

    bool operator==(const StatusNotifierContent&) const = default;
};

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip);

// The item object at /StatusNotifierItem (interface org.kde.StatusNotifierItem with the
// Ayatana label extension). It owns no well-known name: it is registered with the watcher by
// the connection's unique name, as Qt's and KDE's own items are.
class StatusNotifierItem : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kObjectPath = "/StatusNotifierItem";
    static constexpr const char* kInterface = "org.kde.StatusNotifierItem";

    StatusNotifierItem(QString id, QString category, QString menuPath, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Exports the object on `bus`; false when the path is taken.
    bool exportOn(QDBusConnection bus);
    void unexport();

    const StatusNotifierContent& content() const { return m_content; }
    // Stores `content` and emits the New* signals of the fields that differ.
    void setContent(StatusNotifierContent content);

    const QString& id() const { return m_id; }
    const QString& category() const { return m_category; }
    const QString& menuPath() const { return m_menuPath; }

signals:
    // Coordinates as the host sent them (screen pixels, a hint only).
    void activateRequested(int x, int y);
    void contextMenuRequested(int x, int y);
    // The desktop's activation token for the click that follows (ProvideXdgActivationToken).
    void activationTokenProvided(const QString& token);

private:
    friend class StatusNotifierItemAdaptor;
    class StatusNotifierItemAdaptor* m_adaptor;
    QString m_id;
    QString m_category;
    QString m_menuPath;
    StatusNotifierContent m_content;
    std::optional<QDBusConnection> m_bus;
};

// Registers the D-Bus types above (and those of the menu) once; call before exporting.
void registerStatusNotifierTypes();

} // namespace voltari

Q_DECLARE_METATYPE(voltari::StatusNotifierPixmap)
Q_DECLARE_METATYPE(voltari::StatusNotifierToolTip)
