// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// voltari-dashboard: the dashboard alone in a window, fed by this machine or by a sysfs fixture
// tree, for looking at it and for the screenshots under docs/. The application itself shows
// the same view from its tray item.
//
//   voltari-dashboard [--sysfs-root DIR] [--dark] [--settings] [--screenshot FILE --after SECONDS]
//
// The language comes from LC_ALL / LC_MESSAGES / LANG. --dark applies a dark palette (an X
// server without a desktop gives Qt no colour scheme of its own). --screenshot saves the
// window's own rendering after the given seconds of refreshes, then quits. --settings opens the
// settings window beside it (for the accessibility test, which walks both).
#include "App/DesktopNotifications.h"
#include "CompositionRoot.h"
#include "Desktop/ApplicationIconCache.h"
#include "Desktop/PowerSettingsOpener.h"
#include "Desktop/PreferenceStore.h"
#include "Desktop/UserLocale.h"
#include "Views/Dashboard/DashboardView.h"
#include "ViewModels/ChargeLimitController.h"
#include "Views/Settings/BatteryCareSection.h"
#include "Views/Settings/SettingsView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QPalette>
#include <QPixmap>
#include <QStyleFactory>
#include <QTimer>

#include <memory>

namespace {

QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x2b, 0x2b, 0x2e);
    const QColor base(0x1f, 0x1f, 0x22);
    const QColor text(0xe6, 0xe6, 0xe8);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0xa0));
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, QColor(0x48, 0x48, 0x4c));
    palette.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x44));
    palette.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x33));
    palette.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x84));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x84));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x84));
    return palette;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Voltari"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sysfsRoot(QStringLiteral("sysfs-root"), QStringLiteral("Read the battery here."),
                                       QStringLiteral("dir"), QStringLiteral("/sys"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Use a dark palette."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Save the window, then quit."),
                                        QStringLiteral("file"));
    const QCommandLineOption after(QStringLiteral("after"), QStringLiteral("Seconds before the screenshot."),
                                   QStringLiteral("seconds"), QStringLiteral("24"));
    const QCommandLineOption settings(QStringLiteral("settings"), QStringLiteral("Open the settings window too."));
    const QCommandLineOption settingsScreenshot(QStringLiteral("settings-screenshot"),
                                                QStringLiteral("Save the settings window too, with the screenshot."),
                                                QStringLiteral("file"));
    const QCommandLineOption notifications(QStringLiteral("notifications"),
                                           QStringLiteral("Send the battery's notifications, as the tray application does."));
    parser.addOptions({sysfsRoot, dark, settings, screenshot, after, settingsScreenshot, notifications});
    parser.process(app);

    if (parser.isSet(dark)) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }
    voltari::UserLocale locale;
    voltari::MachineRoots roots;
    roots.sysfs = parser.value(sysfsRoot).toStdString();

    voltari::BatteryMonitor monitor(voltari::makeMachineServices(roots));
    voltari::PreferenceStore preferences;
    voltari::DesktopPowerSettingsOpener powerSettings;
    voltari::ApplicationIconCache icons;
    voltari::DashboardView view(monitor, preferences, voltari::readThisMachineKind(roots), powerSettings, icons);
    view.setWindowTitle(QStringLiteral("Voltari"));
    monitor.run();
    view.show();
    voltari::ChargeLimitController chargeLimit;
    std::unique_ptr<voltari::SettingsView> settingsView;
    std::unique_ptr<voltari::DesktopNotifications> desktopNotifications;
    if (parser.isSet(notifications)) {
        desktopNotifications = std::make_unique<voltari::DesktopNotifications>(monitor, preferences, nullptr,
                                                                               QDBusConnection::sessionBus());
    }
    if (parser.isSet(settings) || parser.isSet(settingsScreenshot)) {
        settingsView = std::make_unique<voltari::SettingsView>(preferences, voltari::makeLoginItemService);
        settingsView->addSection(new voltari::BatteryCareSection(monitor, chargeLimit, preferences));
        QObject::connect(settingsView.get(), &voltari::SettingsView::quitRequested, &app, &QApplication::quit);
        settingsView->move(view.geometry().right() + 20, view.y());
        settingsView->show();
    }

    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        const QString settingsFile = parser.value(settingsScreenshot);
        QTimer::singleShot(static_cast<int>(parser.value(after).toDouble() * 1000), &app, [&, file, settingsFile] {
            view.grab().save(file);
            if (settingsView && !settingsFile.isEmpty()) {
                settingsView->grab().save(settingsFile);
            }
            QApplication::quit();
        });
    }
    return app.exec();
}
