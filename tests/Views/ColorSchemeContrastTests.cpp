// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/ApplicationIconCache.h"
#include "Desktop/DesktopColors.h"
#include "Desktop/PowerSettingsOpener.h"
#include "Desktop/PreferenceStore.h"
#include "Desktop/TextStyles.h"
#include "Fakes/FakeLoginItemService.h"
#include "Fakes/GuiApplication.h"
#include "Fakes/MonitorHarness.h"
#include "Views/Dashboard/DashboardView.h"
#include "Views/Dashboard/MetricCard.h"
#include "Views/Dashboard/StyledLabel.h"
#include "Views/Settings/SettingsView.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace voltari {
namespace {

class NoPowerSettings final : public PowerSettingsOpener {
public:
    void openPowerSettings() override {}
};

std::optional<QPalette> systemScheme(const char* name)
{
    QFile file(QStringLiteral("/usr/share/color-schemes/%1.colors").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const std::optional<ColorScheme> scheme = parseColorScheme(file.readAll());
    return scheme ? paletteFromColorScheme(*scheme) : std::nullopt;
}

// The dimmed texts of `window` as drawn: each one's most frequent pixel is its background, its
// pixel farthest from that in contrast its ink.
struct DrawnText {
    QString name;
    QColor ink;
    QColor background;
};

std::vector<DrawnText> drawnSecondaryTexts(QWidget& window)
{
    std::vector<const QWidget*> dimmed;
    for (StyledLabel* label : window.findChildren<StyledLabel*>()) {
        if (label->palette().color(QPalette::WindowText) == secondaryTextColor(inheritedPalette(*label))) {
            dimmed.push_back(label);
        }
    }
    for (MetricCardRow* row : window.findChildren<MetricCardRow*>()) {
        dimmed.push_back(row->valueLabel());  // the W and °C values
    }
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<DrawnText> texts;
    for (const QWidget* widget : dimmed) {
        const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        if (!widget->isVisibleTo(&window) || area.isEmpty()) {
            continue;
        }
        std::map<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                ++counts[shot.pixel(x, y)];
            }
        }
        const QColor background = QColor::fromRgb(
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
        QColor ink = background;
        for (const auto& [pixel, count] : counts) {
            if (contrastRatio(QColor::fromRgb(pixel), background) > contrastRatio(ink, background)) {
                ink = QColor::fromRgb(pixel);
            }
        }
        texts.push_back({widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                        : widget->objectName(),
                         ink, background});
    }
    return texts;
}

// The dashboard and the settings window stay open while the scheme changes under them, as
// when the user picks another one in the system settings.
TEST(ColorSchemeContrastTests, DimmedTextsKeepFourAndAHalfToOneOnBreezeLightAndDarkAcrossLiveChanges)
{
    testing::ensureGuiApplication();
    const std::optional<QPalette> light = systemScheme("BreezeLight");
    const std::optional<QPalette> dark = systemScheme("BreezeDark");
    if (!light || !dark) {
        GTEST_SKIP() << "the Breeze colour schemes (kde-style-breeze) are not installed";
    }
    const QPalette original = QApplication::palette();
    testing::MonitorHarness fakes(PropertyMap{{"CurrentCapacity", 73},
                                              {"ExternalConnected", false},
                                              {"PowerTelemetryData", PropertyMap{{"SystemLoad", 9840}}},
                                              {"Temperature", 3043.9}});
    fakes.monitor->refreshNow();
    QTemporaryDir directory;
    PreferenceStore preferences(std::make_unique<QSettings>(directory.filePath(QStringLiteral("p.ini")), QSettings::IniFormat));
    NoPowerSettings powerSettings;
    ApplicationIconCache icons;
    DashboardView dashboard(*fakes.monitor, preferences, MachineKind::Other, powerSettings, icons);
    SettingsView settings(preferences, [] { return std::make_unique<FakeLoginItemService>(); });
    dashboard.show();
    settings.show();

    // The dark GTK palette the windows take on GNOME and XFCE under a dark style, too.
    for (const auto& [name, palette] : {std::pair{"Breeze Light", *light}, {"Breeze Dark", *dark},
                                        {"Breeze Light", *light}, {"dark GTK", darkGtkPalette()}}) {
        QApplication::setPalette(palette);
        QApplication::processEvents();
        const QColor text = palette.color(QPalette::WindowText);
        for (QWidget* window : {static_cast<QWidget*>(&dashboard), static_cast<QWidget*>(&settings)}) {
            const std::vector<DrawnText> texts = drawnSecondaryTexts(*window);
            EXPECT_FALSE(texts.empty()) << name;
            for (const DrawnText& drawn : texts) {
                const double contrast = contrastRatio(drawn.ink, drawn.background);
                SCOPED_TRACE(::testing::Message() << name << ", " << drawn.name.toStdString() << ": "
                                                << drawn.ink.name().toStdString() << " on "
                                                << drawn.background.name().toStdString() << ", " << contrast);
                EXPECT_GE(contrast, 4.5);
                EXPECT_LT(contrast, contrastRatio(text, drawn.background) * 0.9);  // dimmer than the text
            }
        }
    }
    QApplication::setPalette(original);
}

} // namespace
} // namespace voltari
