// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "ViewModels/Localization.h"

#include <QCoreApplication>

#include <string>

namespace voltari {

QString localizedText(std::string_view key)
{
    // The table is id-based: the English text is the id, and qtTrId returns the id itself where
    // no translation is installed.
    const std::string terminated(key);
    return qtTrId(terminated.c_str());
}

QString substitutePlaceholders(const QString& pattern,
                               std::initializer_list<std::pair<QStringView, QString>> placeholders)
{
    QString result;
    result.reserve(pattern.size());
    qsizetype index = 0;
    while (index < pattern.size()) {
        const QStringView rest = QStringView(pattern).mid(index);
        if (rest.startsWith(u"%%")) {
            result += QLatin1Char('%');
            index += 2;
            continue;
        }
        bool replaced = false;
        for (const auto& [token, value] : placeholders) {
            if (!token.isEmpty() && rest.startsWith(token)) {
                result += value;
                index += token.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            result += pattern.at(index);
            ++index;
        }
    }
    return result;
}

} // namespace voltari
