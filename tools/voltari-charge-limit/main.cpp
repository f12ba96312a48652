// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// voltari-charge-limit: sets the battery's charge limit as root, started through pkexec by
// voltari and voltari-cli, and by the boot unit to restore it. Its roots are fixed when it is
// built, never taken from the caller or the environment.
#include "ChargeLimitHelper.h"

#include <iostream>
#include <string>
#include <vector>

#include <sys/stat.h>

#ifndef VOLTARI_CHARGE_LIMIT_SYSFS_ROOT
#error "VOLTARI_CHARGE_LIMIT_SYSFS_ROOT must be defined by the build"
#endif
#ifndef VOLTARI_CHARGE_LIMIT_CONFIG_DIR
#error "VOLTARI_CHARGE_LIMIT_CONFIG_DIR must be defined by the build"
#endif

int main(int argc, char** argv)
{
    // The record in /etc is readable by everyone, writable by root alone, whatever umask the
    // caller left.
    ::umask(022);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const voltari::chargelimit::Roots roots{VOLTARI_CHARGE_LIMIT_SYSFS_ROOT, VOLTARI_CHARGE_LIMIT_CONFIG_DIR};
    const int status = voltari::chargelimit::run(roots, arguments, std::cout, std::cerr);
    std::cout.flush();
    return std::cout ? status : 1;
}
