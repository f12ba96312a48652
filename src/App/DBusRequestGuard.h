// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QDBusConnection>
#include <QtGlobal>

struct DBusMessage;

namespace voltari {

// How many entries the lists of one incoming call may hold: in any one list, and in all of its
// lists together (lists inside structs, variants and other lists count too).
struct DBusRequestLimits {
    qsizetype entriesPerList = 0;
    qsizetype entriesInAll = 0;
};

// Whether every list in `message`'s arguments is within `limits`. Reads at most
// limits.entriesPerList + 1 entries of any list and limits.entriesInAll + 1 in all (arrays of
// numbers are measured, not read), so its cost is bounded whatever the message holds.
bool isWithinRequestLimits(DBusMessage* message, const DBusRequestLimits& limits);

// QtDBus converts every argument of an incoming message before any handler runs: a list of
// strings becomes a QStringList (4 million of them took 130 MB, kept after the call), a variant
// is opened at once. The guard is a libdbus filter that runs ahead of Qt's on each connection
// Qt opens in this process; once turned on for `bus`, every method call `bus` receives, to any
// object path, whose lists exceed `limits` is answered org.freedesktop.DBus.Error.LimitsExceeded
// before Qt reads it. Replies and signals pass untouched.
//
// Returns false when no guard runs ahead of Qt on `bus` (Qt loading libdbus at run time rather
// than linking it): every call is then read in full before its handler can refuse it.
bool guardIncomingCalls(const QDBusConnection& bus, const DBusRequestLimits& limits);

} // namespace voltari
