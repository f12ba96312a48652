// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// voltari-history-view: the history window alone, over a history file it only reads (such as
// one voltari-history-fill wrote), for looking at it and for the screenshots under docs/.
//
//   voltari-history-view --history-file FILE [--sysfs-root DIR] [--range 1h|24h|7d|30d] [--dark]
//                        [--screenshot FILE]
//
// The battery's wear comes from the machine or the sysfs fixture; the language from LC_ALL /
// LC_MESSAGES / LANG. --screenshot saves the window once the history has answered, then quits.
#include "CompositionRoot.h"
#include "Desktop/ApplicationIconCache.h"
#include "Desktop/UserLocale.h"
#include "ViewModels/HistoryController.h"
#include "Views/History/HistoryView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>

namespace {

QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x24, 0x24, 0x26), text(0xf2, 0xf2, 0xf4), base(0x1c, 0x1c, 0x1e);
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
    palette.setColor(QPalette::Light, QColor(0x48, 0x48, 0x4c));
    palette.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x44));
    palette.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x33));
    palette.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    palette.setColor(QPalette::Shadow, Qt::black);
    return palette;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Voltari"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption historyFile(QStringLiteral("history-file"), QStringLiteral("The history to show."),
                                         QStringLiteral("file"));
    const QCommandLineOption sysfsRoot(QStringLiteral("sysfs-root"), QStringLiteral("Read the battery here."),
                                       QStringLiteral("dir"), QStringLiteral("/sys"));
    const QCommandLineOption range(QStringLiteral("range"), QStringLiteral("1h, 24h, 7d or 30d."), QStringLiteral("range"),
                                   QStringLiteral("24h"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Use a dark palette."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Save the window, then quit."),
                                        QStringLiteral("file"));
    parser.addOptions({historyFile, sysfsRoot, range, dark, screenshot});
    parser.process(app);
    if (!parser.isSet(historyFile)) {
        parser.showHelp(2);
    }
    if (!QIcon::themeSearchPaths().contains(QStringLiteral("/usr/share/icons"))) {
        // The offscreen platform searches only the resources.
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
    }
    if (parser.isSet(dark)) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
        QIcon::setThemeName(QStringLiteral("breeze-dark"));
    } else {
        // An X server without a desktop names no theme of its own: the same icons every time.
        QIcon::setThemeName(QStringLiteral("breeze"));
    }
    voltari::UserLocale locale;
    voltari::MachineRoots roots;
    roots.sysfs = parser.value(sysfsRoot).toStdString();
    voltari::BatteryMonitor monitor(voltari::makeMachineServices(roots));
    monitor.refreshNow();  // the battery's wear, once
    voltari::HistoryController history(monitor, parser.value(historyFile).toStdString(),
                                       std::make_unique<voltari::history::SystemHistoryClock>(),
                                       voltari::HistoryController::Role::reader);
    voltari::ApplicationIconCache icons;
    voltari::HistoryView view(history, monitor, icons);
    const QString chosen = parser.value(range);
    view.setRange(chosen == QStringLiteral("1h")   ? voltari::HistoryView::Range::hour
                  : chosen == QStringLiteral("7d")  ? voltari::HistoryView::Range::week
                  : chosen == QStringLiteral("30d") ? voltari::HistoryView::Range::month
                                                    : voltari::HistoryView::Range::day);
    view.setWindowTitle(QStringLiteral("Voltari History"));
    view.show();
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QObject::connect(&view, &voltari::HistoryView::reportShown, &app, [&view, file] {
            // After the repaint the answer caused.
            QTimer::singleShot(300, [&view, file] {
                view.grab().save(file);
                QApplication::quit();
            });
        });
    }
    return app.exec();
}
