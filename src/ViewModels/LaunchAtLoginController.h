// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/LoginItemService.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace voltari {

// The application's login item registration for the settings window's switch: two flags from
// the service's status, a busy flag around each change, and the last change's error text.
// Main thread only; a change blocks for as long as the service takes.
class LaunchAtLoginController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(bool requiresApproval READ requiresApproval NOTIFY requiresApprovalChanged)
    Q_PROPERTY(bool isChanging READ isChanging NOTIFY isChangingChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    // Refreshes at once.
    explicit LaunchAtLoginController(std::unique_ptr<LoginItemService> service, QObject* parent = nullptr);
    ~LaunchAtLoginController() override;

    // Registered, whether or not the user has approved it yet.
    bool isEnabled() const { return m_isEnabled; }
    // Registered, waiting for the user's approval.
    bool requiresApproval() const { return m_requiresApproval; }
    bool isChanging() const { return m_isChanging; }
    // The system's description of the last failed change, untranslated; cleared when the next
    // change starts.
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    // Reads the service's status into the two flags.
    void refresh();
    // Registers or unregisters, then shows the status the service reports, never the requested one.
    void setEnabled(bool enabled);

signals:
    void isEnabledChanged(bool enabled);
    void requiresApprovalChanged(bool approvalRequired);
    void isChangingChanged(bool changing);
    void errorMessageChanged(const std::optional<QString>& message);

private:
    void assignIsEnabled(bool value);
    void assignRequiresApproval(bool value);
    void assignIsChanging(bool value);
    void assignErrorMessage(std::optional<QString> value);

    std::unique_ptr<LoginItemService> m_service;
    bool m_isEnabled = false;
    bool m_requiresApproval = false;
    bool m_isChanging = false;
    std::optional<QString> m_errorMessage;
};

} // namespace voltari
