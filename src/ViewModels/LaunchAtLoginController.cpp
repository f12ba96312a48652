// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "ViewModels/LaunchAtLoginController.h"

#include <utility>

namespace voltari {

LaunchAtLoginController::LaunchAtLoginController(std::unique_ptr<LoginItemService> service, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
{
    refresh();
}

LaunchAtLoginController::~LaunchAtLoginController() = default;

void LaunchAtLoginController::refresh()
{
    bool enabled = false;
    bool approvalRequired = false;
    switch (m_service->status()) {
    case LoginItemStatus::enabled:
        enabled = true;
        break;
    case LoginItemStatus::requiresApproval:
        enabled = true;
        approvalRequired = true;
        break;
    case LoginItemStatus::notRegistered:
    case LoginItemStatus::notFound:
        break;
    }
    // Any other raw value falls through the switch: not registered.
    assignIsEnabled(enabled);
    assignRequiresApproval(approvalRequired);
}

void LaunchAtLoginController::setEnabled(bool enabled)
{
    assignIsChanging(true);
    assignErrorMessage(std::nullopt);
    const std::optional<LoginItemError> error = enabled ? m_service->registerItem() : m_service->unregisterItem();
    if (error) {
        assignErrorMessage(QString::fromStdString(error->description));
    }
    refresh();
    assignIsChanging(false);
}

void LaunchAtLoginController::assignIsEnabled(bool value)
{
    if (m_isEnabled != value) {
        m_isEnabled = value;
        emit isEnabledChanged(value);
    }
}

void LaunchAtLoginController::assignRequiresApproval(bool value)
{
    if (m_requiresApproval != value) {
        m_requiresApproval = value;
        emit requiresApprovalChanged(value);
    }
}

void LaunchAtLoginController::assignIsChanging(bool value)
{
    if (m_isChanging != value) {
        m_isChanging = value;
        emit isChangingChanged(value);
    }
}

void LaunchAtLoginController::assignErrorMessage(std::optional<QString> value)
{
    if (m_errorMessage != value) {
        m_errorMessage = std::move(value);
        emit errorMessageChanged(m_errorMessage);
    }
}

} // namespace voltari
