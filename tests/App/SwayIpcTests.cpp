// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/SwayIpc.h"

#include "Fakes/QtApplication.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace voltari {
namespace {

// Trimmed from sway 1.7's replies on a headless output with waybar at the top (26 px) and a
// second output to its right.
const QByteArray kOutputs = R"([
  {"id": 3, "type": "output", "name": "HEADLESS-1", "active": true, "scale": 2.0,
   "rect": {"x": 0, "y": 0, "width": 640, "height": 400}, "current_workspace": "1"},
  {"id": 9, "type": "output", "name": "HEADLESS-2", "active": true, "scale": 1.0,
   "rect": {"x": 640, "y": 0, "width": 1280, "height": 800}, "current_workspace": "2"}
])";
const QByteArray kWorkspaces = R"([
  {"id": 4, "type": "workspace", "name": "1", "output": "HEADLESS-1", "visible": true, "focused": false,
   "rect": {"x": 0, "y": 26, "width": 640, "height": 374}},
  {"id": 10, "type": "workspace", "name": "2", "output": "HEADLESS-2", "visible": true, "focused": true,
   "rect": {"x": 640, "y": 26, "width": 1280, "height": 774}}
])";

TEST(SwayIpc, FindsTheFocusedOutputAndTheAreaItsBarsLeave)
{
    struct Case {
        const char* name;
        QByteArray outputs;
        QByteArray workspaces;
        std::optional<OutputArea> expected;
    };
    QByteArray noneFocused = kWorkspaces;
    noneFocused.replace("\"focused\": true", "\"focused\": false");
    const Case cases[] = {
        {"the focused workspace's output", kOutputs, kWorkspaces,
         OutputArea{QRect(640, 0, 1280, 800), QRect(640, 26, 1280, 774)}},
        {"nothing focused: the first visible", kOutputs, noneFocused,
         OutputArea{QRect(0, 0, 640, 400), QRect(0, 26, 640, 374)}},
        {"an output sway does not list", kOutputs.left(kOutputs.indexOf("{\"id\": 9")).append("{}]"), kWorkspaces,
         std::nullopt},
        {"not JSON", "i3-ipc", kWorkspaces, std::nullopt},
        {"no workspaces", kOutputs, "[]", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(focusedOutputArea(c.outputs, c.workspaces), c.expected) << c.name;
    }
}

QByteArray reply(quint32 type, const QByteArray& payload)
{
    QByteArray message("i3-ipc");
    const auto length = quint32(payload.size());
    message.append(reinterpret_cast<const char*>(&length), 4);
    message.append(reinterpret_cast<const char*>(&type), 4);
    return message + payload;
}

// Answers GET_OUTPUTS (3) and GET_WORKSPACES (1) as sway does, the replies cut into pieces
// so the client has to put them together; or never answers.
class FakeSway : public QObject {
public:
    explicit FakeSway(const QString& path, bool answers) : m_answers(answers)
    {
        m_server.listen(path);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            QLocalSocket* client = m_server.nextPendingConnection();
            connect(client, &QLocalSocket::readyRead, client, [this, client] {
                m_requests += client->readAll();
                quint32 length = 0;
                quint32 type = 99;
                if (m_requests.size() >= 14) {
                    std::memcpy(&length, m_requests.constData() + 6, 4);
                    std::memcpy(&type, m_requests.constData() + 10, 4);
                }
                if (m_answers && type == 0 && m_requests.size() >= 14 + qsizetype(length)) {
                    // RUN_COMMAND: a result per command, each failing where it says "unknown".
                    commands.append(m_requests.mid(14, length));
                    const bool success = !commands.back().contains("unknown");
                    client->write(reply(0, success ? R"([{"success":true}])" : R"([{"success":true},{"success":false}])"));
                    m_requests.clear();
                } else if (m_answers && type != 0 && m_requests.size() >= 28) {
                    ++questions;
                    const QByteArray replies = reply(3, kOutputs) + reply(1, kWorkspaces);
                    for (qsizetype at = 0; at < replies.size(); at += 50) {
                        client->write(replies.mid(at, 50));
                        client->flush();
                    }
                    m_requests.clear();
                }
            });
        });
    }
    int questions = 0;
    QList<QByteArray> commands;

private:
    bool m_answers;
    QLocalServer m_server;
    QByteArray m_requests;
};

// The answer, once it came (the outer optional empty when none came within 5 s).
std::optional<std::optional<OutputArea>> ask(SwayIpc& ipc)
{
    std::optional<std::optional<OutputArea>> answer;
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    ipc.queryFocusedOutput([&](std::optional<OutputArea> area) {
        answer = area;
        loop.quit();
    });
    if (!answer) {
        loop.exec();
    }
    return answer;
}

const std::optional<std::optional<OutputArea>> kAnsweredNothing{std::in_place};

TEST(SwayIpc, AsksOverTheSocketWithoutWaitingAndAgainForEachClick)
{
    testing::ensureQtApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sway-ipc.sock"));
    FakeSway sway(path, true);
    SwayIpc ipc(path);
    const OutputArea expected{QRect(640, 0, 1280, 800), QRect(640, 26, 1280, 774)};
    EXPECT_EQ(ask(ipc), std::optional<OutputArea>(expected));
    EXPECT_EQ(ask(ipc), std::optional<OutputArea>(expected));
    EXPECT_EQ(sway.questions, 2);
    EXPECT_FALSE(ipc.isQuerying());
}

// Whether sway ran `command`, once it said (empty when it did not within 5 s).
std::optional<bool> run(SwayIpc& ipc, const QByteArray& command)
{
    std::optional<bool> ran;
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    ipc.runCommand(command, [&](bool success) {
        ran = success;
        loop.quit();
    });
    if (!ran) {
        loop.exec();
    }
    return ran;
}

TEST(SwayIpc, RunsTheCommandThatPlacesThePopupAndTellsWhetherItRan)
{
    testing::ensureQtApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sway-ipc.sock"));
    FakeSway sway(path, true);
    SwayIpc ipc(path);
    const QByteArray placement = popupPlacementCommand(4242, QPoint(900, 30), 3);
    EXPECT_EQ(placement,
              R"(for_window [pid=4242 title="^Voltari$"] "floating enable, border none, move absolute position 900 30, nop 3")");
    EXPECT_EQ(run(ipc, placement), true);
    EXPECT_EQ(run(ipc, "nop; unknown"), false);
    EXPECT_EQ(sway.commands, (QList<QByteArray>{placement, "nop; unknown"}));
    // A question after a command: the socket starts afresh.
    EXPECT_EQ(ask(ipc), std::optional<OutputArea>(OutputArea{QRect(640, 0, 1280, 800), QRect(640, 26, 1280, 774)}));
    SwayIpc absent(dir.filePath(QStringLiteral("none.sock")));
    EXPECT_EQ(run(absent, placement), false);
}

TEST(SwayIpc, NoSwayOrOneThatDoesNotAnswerGivesNothing)
{
    testing::ensureQtApplication();
    QTemporaryDir dir;
    SwayIpc absent(dir.filePath(QStringLiteral("none.sock")));
    EXPECT_EQ(ask(absent), kAnsweredNothing);
    const QString path = dir.filePath(QStringLiteral("silent.sock"));
    FakeSway silent(path, false);
    SwayIpc ipc(path);
    EXPECT_EQ(ask(ipc), kAnsweredNothing) << "the timeout ends the question";
}

} // namespace
} // namespace voltari
