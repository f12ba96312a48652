// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// Contrast of the dashboard's and the settings window's texts, control edges and focus rings,
// measured on their rendered pixels in a light and a dark palette.
#include "Desktop/ApplicationIconCache.h"
#include "Desktop/PowerSettingsOpener.h"
#include "Desktop/PreferenceStore.h"
#include "Fakes/FakeLoginItemService.h"
#include "Fakes/GuiApplication.h"
#include "Fakes/MonitorHarness.h"
#include "Views/Dashboard/DashboardView.h"
#include "Views/Dashboard/DashboardWidgets.h"
#include "Views/Settings/SettingsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace voltari {
namespace {

// A desktop with power settings, whatever the one running the tests has: the footer's button shows.
class ShownPowerSettings final : public PowerSettingsOpener {
public:
    void openPowerSettings() override {}
};

struct NamedPalette {
    const char* name;
    QPalette palette;
};

// Fusion's own light palette and a dark one as a dark desktop gives it, each with the
// desktop's dimmed text colour.
std::vector<NamedPalette> palettes()
{
    QPalette light = QApplication::style()->standardPalette();
    light.setColor(QPalette::PlaceholderText, QColor(0x5e, 0x5e, 0x5e));
    QPalette dark = light;
    const QColor text(0xe6, 0xe6, 0xe8);
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(0x1f, 0x1f, 0x22));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0xa0));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return {{"light", light}, {"dark", dark}};
}

// The most frequent colour in `area`: the background the rest is drawn on.
QColor dominantColor(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    return QColor(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                      return a.second < b.second;
                  })->first);
}

// The strongest contrast any pixel of `area` has with `against`.
double strongestContrast(const QImage& image, const QRect& area, const QColor& against)
{
    double strongest = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            strongest = std::max(strongest, contrastRatio(QColor(image.pixel(x, y)), against));
        }
    }
    return strongest;
}

// Rendered at three device pixels a point, so that glyph stems and one-point lines cover whole
// pixels in their own colour instead of antialiased blends of it.
constexpr int kScale = 3;

struct Rendered {
    QImage image;
    QColor at(QPointF point) const
    {
        return image.pixel(static_cast<int>(point.x() * kScale), static_cast<int>(point.y() * kScale));
    }
    QRect device(const QRect& area) const
    {
        return {area.x() * kScale, area.y() * kScale, area.width() * kScale, area.height() * kScale};
    }
};

Rendered render(QWidget& window)
{
    QApplication::processEvents();
    QImage image(window.size() * kScale, QImage::Format_RGB32);
    image.setDevicePixelRatio(kScale);
    image.fill(window.palette().color(QPalette::Window));
    window.render(&image);
    image.setDevicePixelRatio(1);
    return {image};
}

QRect areaOf(const QWidget& widget, const QWidget& window)
{
    return QRect(widget.mapTo(&window, QPoint()), widget.size()) & window.rect();
}

QString shownText(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return label->text();
    }
    if (const auto* numeric = qobject_cast<const NumericTextLabel*>(&widget)) {
        return numeric->text();
    }
    if (const auto* elided = qobject_cast<const ElidedLabel*>(&widget)) {
        return elided->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        return button->text();
    }
    return {};
}

// The lowest figures seen, kept for the report at the end.
struct Lowest {
    double text = 21;
    double edge = 21;
    double ring = 21;
    void print(const char* what) const
    {
        std::printf("%s: text %.2f:1, control edge %.2f:1, focus ring %.2f:1\n", what, text, edge, ring);
    }
};

// Every shown text at 4.5:1 on the background it is drawn on.
void expectReadableTexts(QWidget& window, Lowest& lowest)
{
    const Rendered shot = render(window);
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const QString text = shownText(*widget);
        if (!widget->isVisible() || text.trimmed().isEmpty()) {
            continue;
        }
        QRect area = areaOf(*widget, window);
        if (qobject_cast<FramedButton*>(widget) != nullptr) {
            area.adjust(4, 4, -4, -4);  // inside its edge
        }
        const QColor background = dominantColor(shot.image, shot.device(area));
        const double contrast = strongestContrast(shot.image, shot.device(area), background);
        lowest.text = std::min(lowest.text, contrast);
        EXPECT_GE(contrast, kTextContrast) << text.toStdString() << " on " << background.name().toStdString();
    }
}

// A framed button's edge on the window, and its focus ring on its fill.
void expectButtonFigures(QWidget& window, FramedButton& button, Lowest& lowest)
{
    SCOPED_TRACE(button.text().toStdString());
    button.clearFocus();
    const Rendered plain = render(window);
    const QRect area = areaOf(button, window);
    const QColor outside = plain.at(QPointF(area.center().x(), area.top() - 0.5));
    const double edge = contrastRatio(plain.at(QPointF(area.center().x(), area.top() + 0.5)), outside);
    lowest.edge = std::min(lowest.edge, edge);
    EXPECT_GE(edge, kControlContrast);

    button.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button.hasFocus());
    const Rendered focused = render(window);
    const QColor fill = plain.at(QPointF(area.left() + 3, area.center().y()));
    const double ring =
        strongestContrast(focused.image, focused.device(QRect(area.left() + 2, area.center().y(), 2, 1)), fill);
    lowest.ring = std::min(lowest.ring, ring);
    EXPECT_GE(ring, kControlContrast) << "on " << fill.name().toStdString();
    button.clearFocus();
}

// A switch's track on the window, either way, and its ring on the window around it.
void expectSwitchFigures(QWidget& window, ToggleSwitch& toggle, Lowest& lowest)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        toggle.setChecked(on);
        toggle.clearFocus();
        const Rendered plain = render(window);
        const QRect area = areaOf(toggle, window);
        const QColor outside = plain.at(area.topLeft());
        const QRectF track = toggle.trackRect().translated(area.topLeft());
        // Beside the knob, at the track's middle height.
        const QPointF free(on ? track.left() + 5 : track.right() - 5, track.center().y());
        const double edge = contrastRatio(plain.at(free), outside);
        lowest.edge = std::min(lowest.edge, edge);
        EXPECT_GE(edge, kControlContrast);

        toggle.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(toggle.hasFocus());
        const Rendered focused = render(window);
        const QRect above(static_cast<int>(track.center().x()), area.top(), 1, static_cast<int>(track.top()) - area.top());
        const double ring = strongestContrast(focused.image, focused.device(above), outside);
        lowest.ring = std::min(lowest.ring, ring);
        EXPECT_GE(ring, kControlContrast);
    }
    toggle.clearFocus();
}

class ContrastTests : public ::testing::Test {
protected:
    void SetUp() override { testing::ensureGuiApplication(); }
    void TearDown() override { QApplication::setPalette(QApplication::style()->standardPalette()); }
};

TEST_F(ContrastTests, DashboardTextsEdgesAndFocusRings)
{
    for (const NamedPalette& named : palettes()) {
        SCOPED_TRACE(named.name);
        QApplication::setPalette(named.palette);
        testing::MonitorHarness fakes(PropertyMap{
            {"CurrentCapacity", 62},
            {"ExternalConnected", true},
            {"IsCharging", true},
            {"AvgTimeToFull", 65},
            {"AdapterDetails", PropertyMap{{"Watts", 29.5}}},
            {"PowerTelemetryData", PropertyMap{{"SystemLoad", 18700}, {"BatteryPower", 29900}, {"SystemPowerIn", 48600}}},
            {"Temperature", 3043.9}});
        QTemporaryDir directory;
        PreferenceStore preferences(std::make_unique<QSettings>(directory.filePath(QStringLiteral("p.ini")), QSettings::IniFormat));
        ShownPowerSettings powerSettings;
        ApplicationIconCache icons;
        DashboardView view(*fakes.monitor, preferences, MachineKind::Other, powerSettings, icons);
        fakes.monitor->refreshNow();
        std::map<std::int32_t, double> joules;
        for (std::int32_t i = 0; i < 5; ++i) {
            fakes.addApplication(300 + i, "app" + std::to_string(i), "Application " + std::to_string(i));
            joules[300 + i] = 2.0 + i;
        }
        fakes.monitor->refreshNow();
        fakes.refreshAfterTwoSeconds(joules);
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

        Lowest lowest;
        expectReadableTexts(view, lowest);
        for (FramedButton* button : view.findChildren<FramedButton*>()) {
            expectButtonFigures(view, *button, lowest);
        }
        expectSwitchFigures(view, *view.findChild<ToggleSwitch*>(), lowest);
        lowest.print((std::string("dashboard, ") + named.name).c_str());
    }
}

TEST_F(ContrastTests, SettingsTextsEdgesAndFocusRings)
{
    for (const NamedPalette& named : palettes()) {
        SCOPED_TRACE(named.name);
        QApplication::setPalette(named.palette);
        QTemporaryDir directory;
        PreferenceStore preferences(std::make_unique<QSettings>(directory.filePath(QStringLiteral("p.ini")), QSettings::IniFormat));
        SettingsView view(preferences, [] { return std::make_unique<FakeLoginItemService>(); });
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

        Lowest lowest;
        expectReadableTexts(view, lowest);
        // The selected segment, the other one and Quit.
        for (FramedButton* button : view.findChildren<FramedButton*>()) {
            expectButtonFigures(view, *button, lowest);
        }
        for (ToggleSwitch* toggle : view.findChildren<ToggleSwitch*>()) {
            expectSwitchFigures(view, *toggle, lowest);
        }
        lowest.print((std::string("settings, ") + named.name).c_str());
    }
}

// The ring marks where the keyboard is: a window opening (or a click) puts the focus on its
// first control without one, which would read as a default button; Tab or a key shows it.
TEST_F(ContrastTests, TheFocusRingShowsForTheKeyboardOnly)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* button = new FramedButton(QStringLiteral("Settings"), &window);
    auto* toggle = new ToggleSwitch(&window);
    layout->addWidget(button);
    layout->addWidget(toggle);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (QWidget* control : {static_cast<QWidget*>(button), static_cast<QWidget*>(toggle)}) {
        SCOPED_TRACE(control->metaObject()->className());
        button->clearFocus();
        toggle->clearFocus();
        const QImage plain = render(window).image;
        for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::MouseFocusReason, Qt::OtherFocusReason}) {
            control->clearFocus();
            control->setFocus(reason);
            ASSERT_TRUE(control->hasFocus());
            EXPECT_EQ(render(window).image, plain) << reason;
        }
        QTest::keyClick(control, Qt::Key_Shift);
        EXPECT_NE(render(window).image, plain) << "after a key";
        for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason}) {
            control->clearFocus();
            control->setFocus(reason);
            EXPECT_NE(render(window).image, plain) << reason;
        }
    }
}

} // namespace
} // namespace voltari
