#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Runs a command in a bare desktop session: an empty environment, a fresh home and runtime
# directory under <dir>, no session bus, no system bus (so no power-profiles-daemon), and an X
# server of its own with no tray host. NAME=value arguments before the command add to the
# environment (LANG is C.UTF-8 unless given).
#   bare-session.sh <dir> [NAME=value...] <command> [arguments...]
set -euo pipefail
dir=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
variables=()
while [ $# -gt 0 ] && [[ $1 == [A-Za-z_]*=* ]]; do
  variables+=("$1")
  shift
done
mkdir -p "$dir/home" "$dir/runtime"
chmod 700 "$dir/runtime"
exec env -i PATH=/usr/bin:/bin HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" LANG=C.UTF-8 \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent \
  "${variables[@]}" bash "$here/with-xvfb.sh" "$@"
