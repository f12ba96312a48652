// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Settings/VersionText.h"

#include "ViewModels/Localization.h"
#include "VoltariVersion.h"

namespace voltari {

namespace {

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString versionText(std::optional<std::string_view> shortVersion, std::optional<std::string_view> build)
{
    //: Before the version number in the settings window's footer, as in "Version 0.1.0".
    QString text = localizedText("Version") + QLatin1Char(' ');
    text += shortVersion && !shortVersion->empty() ? fromUtf8(*shortVersion) : QStringLiteral("\u2014");
    if (build && !build->empty()) {
        text += QStringLiteral(" (") + fromUtf8(*build) + QLatin1Char(')');
    }
    return text;
}

QString versionText()
{
    return versionText(kVersion, kBuildNumber);
}

} // namespace voltari
