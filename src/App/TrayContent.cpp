// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/TrayContent.h"

#include "Desktop/TextStyles.h"

namespace voltari {

QString paddedTrayLabel(const std::optional<QString>& statusText, const QString& guide)
{
    constexpr QChar kFigureSpace(0x2007);
    QString label = statusText.value_or(QString());
    if (label.size() < guide.size()) {
        label.append(QString(guide.size() - label.size(), kFigureSpace));
    }
    return label;
}

StatusNotifierContent statusNotifierContent(const TrayTexts& texts, StatusNotifierPixmaps pixmaps)
{
    StatusNotifierContent content;
    // The application's name, which never changes: Plasma sorts its tray by the title within a
    // category, so "Battery 87 percent" and "No battery" put the item on either side of the
    // keyboard layout's icon as the battery came and went. The spoken text is the description.
    content.title = QStringLiteral("Voltari");
    content.iconAccessibleDescription = texts.accessibilityText;
    content.pixmaps = std::move(pixmaps);
    content.label = paddedTrayLabel(texts.statusText, texts.reservedStatusText);
    content.labelGuide = texts.reservedStatusText;
    const PanelToolTip toolTip = panelToolTip(texts.statusText, texts.accessibilityText, texts.stateText, texts.timeText);
    content.toolTip.title = toolTip.title;
    // The description is markup for Plasma and XFCE.
    content.toolTip.description = toolTip.description.toHtmlEscaped();
    return content;
}

namespace {

// Dark where white stands out more than black: relative luminance below 0.179.
PanelShade shadeOf(const QColor& background)
{
    return contrastRatio(Qt::white, background) >= contrastRatio(Qt::black, background) ? PanelShade::Dark
                                                                                        : PanelShade::Light;
}

} // namespace

PanelShade panelShade(const PanelShadeInputs& inputs)
{
    const auto desktops = inputs.currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive)) {
        return PanelShade::Dark;
    }
    if (desktops.contains(QLatin1String("XFCE"), Qt::CaseInsensitive)) {
        if (inputs.xfcePanelBackground) {
            return shadeOf(*inputs.xfcePanelBackground);
        }
        if (inputs.xfcePanelThemeIsDark) {
            return *inputs.xfcePanelThemeIsDark ? PanelShade::Dark : PanelShade::Light;
        }
        if (inputs.xfcePanelDarkMode == true) {
            return PanelShade::Dark;
        }
    }
    if (inputs.plasmaPanelBackground) {
        return inputs.plasmaPanelBackground->lightness() < 128 ? PanelShade::Dark : PanelShade::Light;
    }
    if (isWlrootsSession(inputs.currentDesktop)) {
        return inputs.barBackground ? shadeOf(*inputs.barBackground) : PanelShade::Dark;
    }
    if (inputs.colorScheme == 1u) {
        return PanelShade::Dark;
    }
    if (inputs.colorScheme == 2u) {
        return PanelShade::Light;
    }
    // GTK_THEME is "Name" or "Name:variant"; dark themes say so in either part.
    if (inputs.gtkTheme.contains(QLatin1String("dark"), Qt::CaseInsensitive)) {
        return PanelShade::Dark;
    }
    if (inputs.windowLightness && *inputs.windowLightness < 128) {
        return PanelShade::Dark;
    }
    return PanelShade::Light;
}

bool isWlrootsSession(const QString& currentDesktop)
{
    const auto desktops = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const char* compositor : {"sway", "Hyprland", "river", "Wayfire", "labwc", "wlroots"}) {
        if (desktops.contains(QLatin1String(compositor), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

std::optional<bool> windowsAreDark(const PanelShadeInputs& inputs)
{
    if (inputs.currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts).contains(QLatin1String("KDE"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    if (!inputs.gtkTheme.isEmpty() && inputs.gtkWindowThemeIsDark) {
        return inputs.gtkWindowThemeIsDark;
    }
    if (inputs.colorScheme == 1u) {
        return true;
    }
    if (inputs.colorScheme == 2u) {
        return false;
    }
    return inputs.gtkWindowThemeIsDark;
}

QPalette panelPalette(PanelShade shade)
{
    // Symbolic panel icons are white on dark panels and Adwaita's dark grey on light ones. The
    // backgrounds are the lightest dark and the darkest light panel measured (XFCE's under
    // Adwaita's dark theme, trayer's), so the low battery's red, picked for 4.5:1 on them, has
    // it on the others of their shade too (#303030 and #EFEFEF left it 4.4:1 on those two).
    const bool isDark = shade == PanelShade::Dark;
    QPalette palette;
    palette.setColor(QPalette::Window, isDark ? QColor(0x35, 0x35, 0x35) : QColor(0xdc, 0xda, 0xd5));
    palette.setColor(QPalette::WindowText, isDark ? QColor(0xff, 0xff, 0xff) : QColor(0x2e, 0x34, 0x36));
    return palette;
}

QPalette panelPalette(const PanelShadeInputs& inputs)
{
    QPalette palette = panelPalette(panelShade(inputs));
    if (inputs.plasmaPanelText) {
        palette.setColor(QPalette::WindowText, *inputs.plasmaPanelText);
    }
    if (inputs.plasmaPanelBackground) {
        palette.setColor(QPalette::Window, *inputs.plasmaPanelBackground);
    }
    std::optional<QColor> known;
    if (inputs.xfcePanelBackground && inputs.currentDesktop.contains(QLatin1String("XFCE"), Qt::CaseInsensitive)) {
        known = inputs.xfcePanelBackground;
    } else if (inputs.barBackground && isWlrootsSession(inputs.currentDesktop)) {
        known = inputs.barBackground;
    }
    if (known) {
        const QColor background = *known;
        palette.setColor(QPalette::Window, background);
        // On a mid grey the dark grey falls below 4.5:1 (3.2:1 on #808080; 2.9:1 on waybar's
        // stock tray, #2980B9, where white has 4.3:1): black then.
        if (contrastRatio(palette.color(QPalette::WindowText), background) < 4.5) {
            palette.setColor(QPalette::WindowText, Qt::black);
        }
    }
    return palette;
}

} // namespace voltari
