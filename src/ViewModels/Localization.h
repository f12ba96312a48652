// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QString>

#include <QStringView>

#include <initializer_list>
#include <string_view>
#include <utility>

namespace voltari {

// The one seam between string-table keys (English text, also the fallback) and the user's
// locale: looked up in the application's translations, the key itself where none exists.
// A literal key written as localizedText("...") is found by lupdate; a key kept for a later
// lookup is marked with VOLTARI_TEXT("...") (Models/TextKey.h) where it is written.
// The translator for the user's locale is installed by UserLocale (Desktop/).
QString localizedText(std::string_view key);

// `pattern` with each placeholder token ("%d", "%@", "%lld") replaced by its value in one pass
// from left to right, so a value is never read as a pattern itself (never printf: a
// translation is data); "%%" gives "%". Tokens missing from a translation are simply absent.
// substitutePlaceholders(localizedText("Charger rated at %@"), {{u"%@", capacity}})
QString substitutePlaceholders(const QString& pattern,
                               std::initializer_list<std::pair<QStringView, QString>> placeholders);

} // namespace voltari
