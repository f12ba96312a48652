// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// voltari: the battery in the tray, the dashboard a click away.
#include "App/LaunchOptions.h"
#include "App/VoltariApp.h"
#include "App/WindowActivation.h"
#include "Desktop/ApplicationIconCache.h"
#include "Desktop/UserLocale.h"
#include "Platform/Linux/ProcessLimits.h"
#include "Platform/Linux/TerminationSignals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Calls `onFirstWindow` once, when the first window is about to be shown (its show event comes
// before the window system maps it), then stops watching.
class FirstWindowWatch final : public QObject {
public:
    explicit FirstWindowWatch(std::function<void()> onFirstWindow)
        : m_onFirstWindow(std::move(onFirstWindow))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            QCoreApplication::instance()->removeEventFilter(this);
            std::exchange(m_onFirstWindow, nullptr)();
        }
        return false;
    }

private:
    std::function<void()> m_onFirstWindow;
};

} // namespace

int main(int argc, char** argv)
{
    // Taken before Qt removes the options it knows from argv.
    const std::vector<std::string> arguments(argv, argv + argc);
    if (voltari::informationText(arguments)) {
        // --help and --version need no display: answered before the GUI connects to one, in
        // the user's language.
        QCoreApplication information(argc, argv);
        const voltari::UserLocale locale;
        const QString text = voltari::informationText(arguments).value_or(QString());
        // Flushed here: a full disk shows only then, and would otherwise end the process with 0.
        const bool written = std::printf("%s", text.toLocal8Bit().constData()) >= 0 && std::fflush(stdout) == 0;
        return written ? 0 : 1;
    }
    // The process sampler keeps descriptors open, within the limit it finds.
    voltari::raiseOpenFileLimit();
    if (const std::optional<QByteArray> platform = voltari::preferredPlatform(
            qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"), qgetenv("SWAYSOCK"))) {
        qputenv("QT_QPA_PLATFORM", *platform);
    }
    // X11's WM_CLASS class and the taskbar's group name: "Voltari", not argv[0]'s "voltari".
    QCoreApplication::setApplicationName(QStringLiteral("Voltari"));
    QApplication application(argc, argv);
    // The installed desktop entry and icon: the window manager's and the compositor's name for us.
    QGuiApplication::setDesktopFileName(QStringLiteral("voltari"));
    // Our icon from the theme, loaded off this thread as every icon is (a user's theme directory
    // may hold a FIFO by that name); the windows take it once it is there. Looked up when the
    // first window is about to appear: the item draws its own glyph, and the lookup (every
    // directory of the theme and its parents, seven sizes) cost about a tenth of the CPU from
    // exec to the item's registration.
    voltari::ApplicationIconCache windowIcons({256, 128, 64, 48, 32, 24, 16});
    const voltari::IconRef ownIcon = std::make_shared<const voltari::Icon>(voltari::Icon{"voltari"});
    QObject::connect(&windowIcons, &voltari::ApplicationIconCache::iconLoaded, &windowIcons,
                     [&] { QApplication::setWindowIcon(windowIcons.icon(ownIcon)); });
    FirstWindowWatch firstWindow([&] { (void)windowIcons.icon(ownIcon); });
    voltari::TerminationSignals termination;
    voltari::VoltariApp app;
    QObject::connect(&termination, &voltari::TerminationSignals::terminationRequested, &app, &voltari::VoltariApp::quit);
    if (const std::optional<int> handedOver = app.launch(arguments)) {
        return *handedOver;
    }
    return app.finish(QApplication::exec());
}
