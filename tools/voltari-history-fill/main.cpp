// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// voltari-history-fill FILE [DAYS]: writes a scripted week (or DAYS days) ending now into the
// history file FILE, for screenshots and measurements. Never point it at a history you keep.
#include "ScriptedWeek.h"

#include "History/HistoryRecorder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "Usage: voltari-history-fill FILE [DAYS]\n");
        return 2;
    }
    const int days = argc == 3 ? std::atoi(argv[2]) : 7;
    if (days < 1 || days > 60) {
        std::fprintf(stderr, "voltari-history-fill: DAYS is 1...60\n");
        return 2;
    }
    voltari::history::HistoryStore::OpenResult opened =
        voltari::history::HistoryStore::open(argv[1], voltari::history::HistoryStore::Mode::writer);
    if (!opened.store) {
        std::fprintf(stderr, "voltari-history-fill: %s\n", opened.message.c_str());
        return 1;
    }
    voltari::history::recordScriptedWeek(*opened.store, voltari::history::unixSeconds(std::chrono::system_clock::now()), days);
    return 0;
}
