#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Runs a command against a fresh Xvfb of its own. The server picks a free display itself
# (-displayfd), so parallel tests never race for one as `xvfb-run -a` can.
#   with-xvfb.sh <command> [arguments...]
set -uo pipefail
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x800x24 -nolisten tcp &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
display=""
read -r -t 10 display <&"$display_fd" || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$display" "$@"
