// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/SwayIpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <utility>

namespace voltari {

namespace {

// sway-ipc(7): "i3-ipc", the payload's length and the message type (both 32-bit, native byte
// order), then the payload; a reply carries the request's type.
constexpr char kMagic[] = "i3-ipc";
// Leaves out the terminating zero that the array also holds.
constexpr qsizetype kMagicLength = 6;
// 6 bytes of magic plus two 4-byte fields, 14 in all.
constexpr qsizetype kHeaderLength = kMagicLength + 8;
constexpr quint32 kGetWorkspaces = 1;
constexpr quint32 kGetOutputs = 3;
// Covers the whole exchange, from connecting to the last reply; arriving data does not restart it.
constexpr int kTimeoutMilliseconds = 1000;

// Builds a bare 14-byte header: neither query has a payload, so the length is zero.
QByteArray request(quint32 type)
{
    QByteArray message(kMagic, kMagicLength);
    const quint32 length = 0;
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message.append(reinterpret_cast<const char*>(&type), sizeof type);
    return message;
}

// A missing or non-numeric field reads as 0, so a rectangle without a usable size is rejected
// here. x and y may be 0 or negative, as outputs can lie left of or above the origin.
std::optional<QRect> rectOf(const QJsonValue& value)
{
    const QJsonObject rect = value.toObject();
    const int width = rect.value(QLatin1String("width")).toInt();
    const int height = rect.value(QLatin1String("height")).toInt();
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return QRect(rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(), width, height);
}

} // namespace

std::optional<OutputArea> focusedOutputArea(const QByteArray& outputs, const QByteArray& workspaces)
{
    const QJsonArray workspaceList = QJsonDocument::fromJson(workspaces).array();
    QJsonObject chosen;
    for (const QJsonValue& value : workspaceList) {
        const QJsonObject workspace = value.toObject();
        // The focused workspace wins wherever it stands in the list and ends the search.
        if (workspace.value(QLatin1String("focused")).toBool()) {
            chosen = workspace;
            break;
        }
        // Only the first visible workspace is kept as the fallback, since chosen is no longer
        // empty afterwards.
        if (chosen.isEmpty() && workspace.value(QLatin1String("visible")).toBool()) {
            chosen = workspace;
        }
    }
    const QString outputName = chosen.value(QLatin1String("output")).toString();
    const std::optional<QRect> available = rectOf(chosen.value(QLatin1String("rect")));
    // Also the exit for unparsable JSON or an empty list: chosen is then empty and has no output
    // name.
    if (outputName.isEmpty() || !available) {
        return std::nullopt;
    }
    for (const QJsonValue& value : QJsonDocument::fromJson(outputs).array()) {
        const QJsonObject output = value.toObject();
        if (output.value(QLatin1String("name")).toString() == outputName) {
            const std::optional<QRect> screen = rectOf(output.value(QLatin1String("rect")));
            // The two replies must fit together. A screen of 1920x1080 at 0,0 contains an area of
            // 1920x1050 at 0,30, which ends exactly at 1080; one pixel more and there is no
            // answer.
            if (!screen || !screen->contains(*available)) {
                return std::nullopt;
            }
            return OutputArea{*screen, *available};
        }
    }
    return std::nullopt;
}

SwayIpc::SwayIpc(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath))
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kTimeoutMilliseconds);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(std::nullopt); });
    connect(&m_socket, &QLocalSocket::connected, this, [this] {
        // Outputs are asked for first because the workspaces reply triggers the evaluation, which
        // needs the outputs already stored.
        m_socket.write(request(kGetOutputs) + request(kGetWorkspaces));
    });
    connect(&m_socket, &QLocalSocket::readyRead, this, &SwayIpc::onReadyRead);
    connect(&m_socket, &QLocalSocket::errorOccurred, this, [this] { finish(std::nullopt); });
}

void SwayIpc::queryFocusedOutput(Answer answer)
{
    // The stored callback doubles as the busy flag. A dropped question's callback is never called.
    if (m_answer) {
        return;
    }
    m_answer = std::move(answer);
    // Leftovers of an earlier exchange would otherwise be parsed as the start of this one.
    m_buffer.clear();
    m_outputs.reset();
    // Started before connecting, because a failed connection may be reported from inside
    // connectToServer; finish then stops the timer and answers before this method returns.
    m_timeout.start();
    m_socket.connectToServer(m_socketPath);
}

void SwayIpc::onReadyRead()
{
    m_buffer += m_socket.readAll();
    // One read may bring half a reply or both. The loop ends when finish has cleared m_answer; if
    // the callback asked again, the emptied buffer ends it.
    while (m_answer && m_buffer.size() >= kHeaderLength) {
        quint32 length = 0;
        quint32 type = 0;
        // Copied out, since the fields need not be aligned for a 32-bit read.
        std::memcpy(&length, m_buffer.constData() + kMagicLength, sizeof length);
        std::memcpy(&type, m_buffer.constData() + kMagicLength + 4, sizeof type);
        if (!m_buffer.startsWith(QByteArray(kMagic, kMagicLength))) {
            finish(std::nullopt);
            return;
        }
        // Waits for the rest: a length of 100 needs 114 bytes, and until then the buffer stays
        // untouched.
        if (m_buffer.size() < kHeaderLength + qsizetype(length)) {
            return;
        }
        const QByteArray payload = m_buffer.mid(kHeaderLength, qsizetype(length));
        m_buffer.remove(0, kHeaderLength + qsizetype(length));
        if (type == kGetOutputs) {
            m_outputs = payload;
        } else if (type == kGetWorkspaces) {
            // Without a stored outputs reply the answer is absent. Replies of other types are
            // skipped.
            finish(m_outputs ? focusedOutputArea(*m_outputs, payload) : std::nullopt);
        }
    }
}

void SwayIpc::finish(std::optional<OutputArea> area)
{
    // Timeout, socket error and reply all end here; the first one answers and later ones find
    // nothing to do.
    if (!m_answer) {
        return;
    }
    m_timeout.stop();
    // Taken before the call: the answer may ask again.
    Answer answer = std::exchange(m_answer, nullptr);
    // Must come before the callback: a new question asked from it would otherwise have its fresh
    // connection aborted.
    m_socket.abort();
    answer(area);
}

} // namespace voltari
