// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "ViewModels/ChargeLimitController.h"

#include "ViewModels/Localization.h"

#include <QProcess>
#include <QRegularExpression>

namespace voltari {

namespace {

// pkexec's own exit statuses (pkexec(1)): the dialog was dismissed or the user is not
// authorised; the program could not be run.
constexpr int kPkexecNotAuthorised = 126;
constexpr int kPkexecFailed = 127;

} // namespace

ChargeLimitController::ChargeLimitController(Programs programs, QObject* parent)
    : QObject(parent)
    , m_programs(std::move(programs))
{
}

ChargeLimitController::~ChargeLimitController()
{
    if (m_process != nullptr) {
        // Never wait here: pkexec and the helper finish on their own once the dialog is answered.
        m_process->disconnect(this);
        m_process->setParent(nullptr);
        QObject::connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
    }
}

void ChargeLimitController::setLimit(std::optional<std::int64_t> percent)
{
    if (m_isChanging) {
        return;
    }
    QStringList arguments{m_programs.helper};
    if (percent && *percent >= 1 && *percent < 100) {
        arguments << QStringLiteral("set") << QStringLiteral("--end") << QString::number(*percent);
    } else {
        arguments << QStringLiteral("off");
    }
    m_error.reset();
    m_keptLimit.reset();
    m_process = new QProcess(this);
    m_process->setProgram(m_programs.pkexec);
    m_process->setArguments(arguments);
    m_process->setStandardInputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { finish(exitCode, status == QProcess::CrashExit); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            finish(kPkexecFailed, false);
        }
    });
    m_isChanging = true;
    emit isChangingChanged();
    m_process->start();
}

void ChargeLimitController::finish(int exitCode, bool crashed)
{
    if (!m_isChanging) {
        return;
    }
    const bool started = m_process->error() != QProcess::FailedToStart;
    const QString output = QString::fromUtf8(m_process->readAllStandardOutput());
    const QString errors = QString::fromUtf8(m_process->readAllStandardError()).trimmed();
    m_process->deleteLater();
    m_process = nullptr;

    // "BAT0 end=80 start=75", one line per battery: the first battery's end stands for all.
    const QRegularExpressionMatch kept = QRegularExpression(QStringLiteral("^\\S+ end=(\\d+)"),
                                                            QRegularExpression::MultilineOption)
                                             .match(output);
    if (kept.hasMatch()) {
        m_keptLimit = kept.captured(1).toLongLong();
    }
    if (!started) {
        //: Settings: the charge limit could not be changed because pkexec is missing.
        m_error = localizedText("Cannot ask for permission: pkexec is not installed");
    } else if (crashed || exitCode == kPkexecFailed || exitCode == kPkexecNotAuthorised) {
        //: Settings: the administrator's permission to change the charge limit was not given.
        m_error = localizedText("The charge limit was not changed: permission was not given");
    } else if (exitCode != 0) {
        // The helper's own reason, as the system gives it (its last line is the most specific).
        m_error = errors.isEmpty() ? localizedText("The charge limit was not changed")
                                   : QString(errors.split(QLatin1Char('\n')).constLast()).remove(QStringLiteral("voltari-charge-limit: "));
    }
    m_isChanging = false;
    emit isChangingChanged();
    emit finished();
}

} // namespace voltari
