#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Inside an X server with no tray host: starts the given voltari, opens the settings window from
# its window's Settings button, turns "Launch at Login" on with the mouse, and waits for the
# autostart entry under $XDG_CONFIG_HOME. Clicks go to places relative to each window's size:
# the Settings button at the bottom right of the dashboard, the switch at the right end of the
# settings window's first row.
#   login-item-e2e.sh <voltari> <the settings window's title in the session's language>
set -uo pipefail
"$1" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT
entry="$XDG_CONFIG_HOME/autostart/voltari.desktop"

window_of() {  # <title>: the first visible window of the process with that exact title
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = "$1" ] && { echo "$w"; return 0; }
  done
  return 1
}
size_of() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | tr '\n' ' '; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

for _ in $(seq 100); do dashboard=$(window_of Voltari) && break; sleep 0.1; done
[ -n "${dashboard:-}" ] || { echo "no Voltari window" >&2; exit 1; }
read -r w h <<<"$(size_of "$dashboard")"
for _ in $(seq 20); do
  click "$dashboard" $((w - 57)) $((h - 25))
  sleep 0.5
  settings=$(window_of "$2") && break
done
[ -n "${settings:-}" ] || { echo "the Settings button opened no window titled \"$2\"" >&2; exit 1; }
read -r w h <<<"$(size_of "$settings")"
click "$settings" $((w - 39)) 29
for _ in $(seq 50); do [ -f "$entry" ] && break; sleep 0.1; done
[ -f "$entry" ] || { echo "Launch at Login wrote no $entry" >&2; exit 1; }
cat "$entry"
