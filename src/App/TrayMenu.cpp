// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/TrayMenu.h"

#include "ViewModels/Localization.h"

#include <QAction>
#include <QApplication>
#include <QEvent>

#include <vector>

namespace voltari {

namespace {

std::vector<QString> menuLabels()
{
    return {localizedText("Open Dashboard"), localizedText("History…"), localizedText("Settings…"),
            localizedText("Quit Voltari")};
}

} // namespace

TrayMenu::TrayMenu(QObject* parent) : QObject(parent), m_dbusMenu(menuLabels())
{
    const std::vector<QString> labels = menuLabels();
    for (std::size_t index = 0; index < labels.size(); ++index) {
        QAction* action = m_contextMenu.addAction(labels[index]);
        connect(action, &QAction::triggered, this, [this, index] { emit chosen(Entry(index)); });
    }
    connect(&m_dbusMenu, &DBusMenu::triggered, this, [this](int index) { emit chosen(Entry(index)); });
    connect(&m_dbusMenu, &DBusMenu::aboutToShow, this, &TrayMenu::aboutToShow);
    // The string table's translator is replaced on a locale change (LanguageChange follows).
    qApp->installEventFilter(this);
}

bool TrayMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange)) {
        retranslate();
    }
    return QObject::eventFilter(watched, event);
}

void TrayMenu::retranslate()
{
    const std::vector<QString> labels = menuLabels();
    const QList<QAction*> actions = m_contextMenu.actions();
    for (qsizetype index = 0; index < actions.size() && std::size_t(index) < labels.size(); ++index) {
        actions[index]->setText(labels[std::size_t(index)]);
    }
    m_dbusMenu.setLabels(labels);
}

TrayMenu::~TrayMenu() = default;

bool TrayMenu::exportOn(QDBusConnection bus)
{
    return m_dbusMenu.exportOn(std::move(bus));
}

void TrayMenu::unexport()
{
    m_dbusMenu.unexport();
}

void TrayMenu::popup(const QPoint& at)
{
    m_contextMenu.popup(at);
}

void TrayMenu::close()
{
    m_contextMenu.close();
}

} // namespace voltari
