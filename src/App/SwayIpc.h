// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace voltari {

// An output of the compositor: its rectangle and the part of it windows get (what bars and
// other layer surfaces leave), in the compositor's layout coordinates (logical pixels, which
// are XWayland's X11 coordinates).
struct OutputArea {
    QRect screen;
    QRect available;
    friend bool operator==(const OutputArea&, const OutputArea&) = default;
};

// The focused output's area from sway's replies to GET_OUTPUTS and GET_WORKSPACES: the output
// of the focused workspace (else of the first visible one), the usable area that workspace's
// rectangle. Absent when the replies say neither (or are not what sway sends).
std::optional<OutputArea> focusedOutputArea(const QByteArray& outputs, const QByteArray& workspaces);

// The sway command that puts our popup where it belongs as it maps, before its first frame: a
// for_window rule for the windows titled "Voltari" of process `pid`, floating, without border,
// at `position` in layout coordinates (logical pixels). sway floats a fixed-size window
// anyway, but centred on the output. `serial` tells one rule from an earlier one for the same
// place (see the definition).
QByteArray popupPlacementCommand(qint64 pid, QPoint position, int serial);

// Asks sway over its IPC socket ($SWAYSOCK) where the focused output and its usable area are,
// or has it run a command, without waiting: the answer comes from the event loop, absent (or
// false) when the socket does not answer within a second. One request at a time; a second
// while one is open is dropped.
class SwayIpc : public QObject {
    Q_OBJECT

public:
    using Answer = std::function<void(std::optional<OutputArea>)>;
    using Done = std::function<void(bool)>;

    explicit SwayIpc(QString socketPath, QObject* parent = nullptr);

    void queryFocusedOutput(Answer answer);
    // RUN_COMMAND: `done` learns whether sway ran every command of it.
    void runCommand(const QByteArray& command, Done done);
    bool isQuerying() const { return static_cast<bool>(m_answer) || static_cast<bool>(m_done); }

private:
    void onReadyRead();
    void finish(std::optional<OutputArea> area);
    void finishCommand(bool success);

    QString m_socketPath;
    QLocalSocket m_socket;
    QTimer m_timeout;
    QByteArray m_buffer;
    std::optional<QByteArray> m_outputs;
    QByteArray m_request;
    Answer m_answer;
    Done m_done;
};

} // namespace voltari
