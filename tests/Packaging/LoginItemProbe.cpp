// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// Registers the login item exactly as the tray application's settings switch does, through the
// composition root, so a test can run it from an installed prefix and read what it wrote.
#include "CompositionRoot.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const auto error = voltari::makeLoginItemService()->registerItem()) {
        std::fprintf(stderr, "%s\n", error->description.c_str());
        return 1;
    }
    return 0;
}
