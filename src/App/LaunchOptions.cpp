// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/LaunchOptions.h"

#include "ViewModels/Localization.h"
#include "VoltariVersion.h"

#include <algorithm>

namespace voltari {

bool hasPreviewWindowOption(const std::vector<std::string>& arguments)
{
    return std::find(arguments.begin(), arguments.end(), "--preview-window") != arguments.end();
}

std::optional<QString> informationText(const std::vector<std::string>& arguments)
{
    const auto has = [&arguments](std::string_view option) {
        return std::find(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(), option) != arguments.end();
    };
    if (has("--help") || has("-h")) {
        const auto option = [](const char* names, const QString& explanation) {
            return QStringLiteral("  %1 %2\n").arg(QLatin1String(names), -18).arg(explanation);
        };
        //: Starts the --help text, followed by the program's name and its options.
        return localizedText("Usage:") + QStringLiteral(" voltari [--preview-window]\n       voltari --version | --help\n\n")
            //: voltari --help: what the program does.
            + localizedText("Shows the battery and the system's power draw in the panel; a click opens the dashboard.")
            + QStringLiteral("\n")
            //: --help: what the option --preview-window does.
            + option("--preview-window", localizedText("also open the dashboard in a window"))
            //: --help: what the option --version does.
            + option("--version", localizedText("print the version, then exit"))
            //: --help: what the option --help does.
            + option("-h, --help", localizedText("print this help, then exit"));
    }
    if (has("--version")) {
        QString text = QStringLiteral("voltari ") + QString::fromUtf8(kVersion.data(), static_cast<qsizetype>(kVersion.size()));
        if (!kBuildNumber.empty()) {
            text += QStringLiteral(" (%1)").arg(QString::fromUtf8(kBuildNumber.data(), static_cast<qsizetype>(kBuildNumber.size())));
        }
        return text + QLatin1Char('\n');
    }
    return std::nullopt;
}

} // namespace voltari
