#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# The voltari executable on a real X server (Xvfb) and a private session bus:
#  1. with no tray host the dashboard opens as the window "Voltari", 380 × 550;
#  2. a second start hands over to the first and exits 0;
#  3. --preview-window gives the window "Voltari Preview", 380 × 550;
#  4. SIGTERM and SIGINT end it within a second;
#  5. with xfce4-panel as the host (when installed): no window at start, a click on the item
#     opens the dashboard popup, a second click closes it;
#  6. with FAKE_POWER_PROFILES_DAEMON set: SIGTERM ends it within a second while a low power
#     mode change waits for an answer that never comes (the authorization prompt left open);
#  7. a FIFO in the user's icon theme in place of our own icon: the window opens and SIGTERM
#     ends it within a second (an open of it once blocked the UI thread for good).
# Usage: shell-e2e.sh VOLTARI [SCREENSHOT-DIR]   (run inside xvfb-run and dbus-run-session)
set -uo pipefail
voltari=$1
shots=${2:-}
failures=0
# Nothing of this run reaches the user's own configuration (the panel writes its own).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache XDG_DATA_HOME=$scratch/data
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# A window is mapped before it is first painted: give it a moment, or the picture is black.
shot() { [ -n "$shots" ] && sleep 1 && /usr/bin/import -window root "$shots/$1"; }

# The visible windows titled exactly $1, waiting up to 5 s for one.
find_window() {
  for _ in $(seq 50); do
    local id
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

expect_size() {  # window title, expected WxH
  local id geometry
  if ! id=$(find_window "$1"); then fail "no window \"$1\""; return; fi
  geometry=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "$2" ] || fail "\"$1\" is $geometry, expected $2"
}

stop_within_a_second() {  # pid [signal]
  local signal=${2:-TERM} start=$(date +%s%N)
  kill -"$signal" "$1"
  wait "$1"
  local status=$? elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$status" -eq 0 ] || fail "exit status $status after SIG$signal"
  [ "$elapsed" -lt 1000 ] || fail "SIG$signal took $elapsed ms"
}

# 1-2: no host.
"$voltari" & app=$!
expect_size Voltari 380x550
shot no-host-window.png
"$voltari"; status=$?
[ "$status" -eq 0 ] || fail "second start exited $status"
[ "$(xdotool search --onlyvisible --name '^Voltari$' | wc -l)" -eq 1 ] || fail "second start opened a window of its own"
# 3: the running one shows its preview window when the second start asks for it.
"$voltari" --preview-window; status=$?
[ "$status" -eq 0 ] || fail "second start with --preview-window exited $status"
expect_size "Voltari Preview" 380x550
# 4
stop_within_a_second "$app"

# 3 again, as the first start.
"$voltari" --preview-window & app=$!
expect_size "Voltari Preview" 380x550
shot preview-window.png
stop_within_a_second "$app" INT

# 5: a real panel.
if command -v xfce4-panel >/dev/null; then
  # As in an XFCE session: the desktop named, and the panel's dark mode (its default) set, since
  # a fresh session's first xfconfd does not always keep the migrated value. Otherwise the item
  # takes the panel for a light one and draws a dark glyph on it.
  export XDG_CURRENT_DESKTOP=XFCE
  XFCE_PANEL_MIGRATE_DEFAULT=1 xfce4-panel --disable-wm-check >/dev/null 2>&1 & panel=$!
  sleep 3
  xfconf-query -c xfce4-panel -p /panels/dark-mode -n -t bool -s true 2>/dev/null || true
  "$voltari" & app=$!
  sleep 3
  if xdotool search --onlyvisible --name '^Voltari$' >/dev/null 2>&1; then fail "a window opened although a host shows the item"; fi
  # The item: the battery glyph in the panel's status area, the rightmost icon before the clock.
  item_x=${VOLTARI_E2E_ITEM_X:-1155}
  xdotool mousemove "$item_x" 12 click 1
  expect_size Voltari 380x550
  shot tray-popup.png
  xdotool mousemove "$item_x" 12 click 1
  sleep 1
  if xdotool search --onlyvisible --name '^Voltari$' >/dev/null 2>&1; then fail "a second click left the popup open"; fi
  stop_within_a_second "$app"
  kill "$panel" 2>/dev/null
  unset XDG_CURRENT_DESKTOP
fi

# 6: a power-profiles-daemon on a system bus of our own that never answers a change.
if [ -n "${FAKE_POWER_PROFILES_DAEMON:-}" ]; then
  coproc SYSTEM_BUS { exec dbus-daemon --session --nofork --nopidfile --print-address; }
  read -r system_bus <&"${SYSTEM_BUS[0]}"
  coproc PROFILES { exec "$FAKE_POWER_PROFILES_DAEMON" --bus "$system_bus" --silent-set; }
  read -r ready <&"${PROFILES[0]}"
  [ "$ready" = ready ] || fail "the fake power-profiles-daemon did not start"
  DBUS_SYSTEM_BUS_ADDRESS=$system_bus "$voltari" --preview-window & app=$!
  if id=$(find_window "Voltari Preview"); then
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$id")"
    # The Low Power Mode switch, at the trailing end of its row; one row higher on a machine
    # without a battery temperature, whose row is then not shown.
    started=""
    for offset in 183 147; do
      xdotool mousemove $((X + 356)) $((Y + offset)) click 1
      if read -r -t 3 pending <&"${PROFILES[0]}" && [ "$pending" = "set pending" ]; then
        started=yes
        break
      fi
    done
    if [ -n "$started" ]; then
      stop_within_a_second "$app"
    else
      fail "the switch did not start a change"
      kill "$app"
    fi
  else
    fail "no preview window"
    kill "$app"
  fi
  kill "$PROFILES_PID" "$SYSTEM_BUS_PID" 2>/dev/null
fi

# 7
mkdir -p "$XDG_DATA_HOME/icons/hicolor/48x48/apps"
mkfifo "$XDG_DATA_HOME/icons/hicolor/48x48/apps/voltari.png"
"$voltari" --preview-window & app=$!
expect_size "Voltari Preview" 380x550
stop_within_a_second "$app"
rm -f "$XDG_DATA_HOME/icons/hicolor/48x48/apps/voltari.png"

[ "$failures" -eq 0 ] && echo "shell end-to-end: all passed"
exit "$failures"
