#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
#
# Voltari in Plasma 5.27 on X11 (Xvfb, kwin_x11, kded5, plasmashell) over a fixture battery,
# installed into a throwaway prefix that the session's XDG_DATA_DIRS names (so Plasma's icon
# lookup finds the application icon "voltari", which it once drew in place of the glyph), in
# Breeze Light and then Breeze Dark picked while it runs: the item in the panel's tray judged
# from its pixels (the glyph, not the green application icon; 4.5:1 on the panel; its fill
# changes between 87 % and 50 %; red at 9 %), a real click on it (xdotool), the popup above the
# item, the settings window. Screenshots go to
# docs/ when VOLTARI_E2E_SHOTS=1. Needs root (a mount namespace for the fixture); exits 77
# (skipped) where Plasma is missing. Slow (about 90 s) and at the mercy of plasmashell's start:
# run by hand, not by CTest.
#   tests/App/plasma-e2e.sh [build-dir]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build/default}" && pwd)
for tool in Xvfb kwin_x11 kded5 plasmashell xdotool dbus-run-session unshare; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for its mount namespace"; exit 77; }
if [ -z "${VOLTARI_PLASMA_INSIDE:-}" ]; then
  export VOLTARI_PLASMA_INSIDE=1
  exec unshare -m --propagation private bash "$0" "$build"
fi

work=$(mktemp -d /tmp/voltari-plasma-e2e.XXXXXX)
cmake --install "$build" --prefix "$work/prefix" >/dev/null
export XDG_DATA_DIRS="$work/prefix/share:/usr/local/share:/usr/share"
cp -r "$repo/tests/fixtures/sysfs/acpi-energy-discharging/class/power_supply" "$work/power_supply"
mount --bind "$work/power_supply" /sys/class/power_supply
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=x11 LC_ALL=C.UTF-8
scheme() {  # BreezeLight | BreezeDark: as the system settings write it
  { cat "/usr/share/color-schemes/$1.colors"; printf '\n[General]\nColorScheme=%s\n' "$1"; } >"$XDG_CONFIG_HOME/kdeglobals.new"
  mv "$XDG_CONFIG_HOME/kdeglobals.new" "$XDG_CONFIG_HOME/kdeglobals"
}
scheme BreezeLight
display=:$((RANDOM % 400 + 500))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1
# Not exec: the trap above ends Xvfb when the session is over.
dbus-run-session -- bash -c '
set -euo pipefail
repo=$1 build=$2 work=$3
fixture=$work/power_supply
fail() { echo "FAIL: $*"; exit 1; }
set_level() {  # percent: capacity and energy as the kernel gives them
  echo "$1" >"$fixture/BAT0/capacity"
  echo $((52260000 * $1 / 100)) >"$fixture/BAT0/energy_now"
}
# The default panel: the bottom 44 rows of the 1280 × 800 screen.
measure() { python3 "$repo/tests/App/panel-pixels.py" measure "$work/$1.png" $box; }
field() { sed -n "s/.* $1 \([0-9.]*\).*/\1/p"; }
# The glyph on its panel: legible, the glyph and not the application icon, its fill changing.
check_item() {  # shade
  set_level 87; sleep 4; shot "level-87-$1"
  local at87 at50 at9
  at87=$(measure "level-87-$1"); echo "$1 87 %: $at87"
  set_level 50; sleep 4; shot "level-50-$1"; at50=$(measure "level-50-$1"); echo "$1 50 %: $at50"
  set_level 9; sleep 4; shot "level-9-$1"; at9=$(measure "level-9-$1"); echo "$1 9 %: $at9"
  set_level 87; sleep 4
  python3 -c "import sys; sys.exit(0 if float(\"$(echo "$at87" | field contrast)\") >= 4.5 else 1)" \
    || fail "$1: the glyph is below 4.5:1 on its panel"
  [ "$(echo "$at87" | field green)" -eq 0 ] || fail "$1: the panel shows the green application icon"
  [ "$(echo "$at87" | field ink)" != "$(echo "$at50" | field ink)" ] || fail "$1: 87 % and 50 % look the same"
  [ "$(echo "$at9" | field red)" -gt 0 ] || fail "$1: 9 % shows no red"
}
scheme() {
  { cat "/usr/share/color-schemes/$1.colors"; printf "\n[General]\nColorScheme=%s\n" "$1"; } >"$XDG_CONFIG_HOME/kdeglobals.new"
  mv "$XDG_CONFIG_HOME/kdeglobals.new" "$XDG_CONFIG_HOME/kdeglobals"
}
shot() { /usr/bin/import -window root "$work/$1.png"; }
# The session ends with the script: its programs hold its output open otherwise.
session=()
trap "kill \${session[*]} 2>/dev/null || true" EXIT
kwin_x11 >"$work/kwin.log" 2>&1 &
session+=($!)
sleep 2
kded5 >"$work/kded.log" 2>&1 &
session+=($!)
sleep 2
plasmashell >"$work/plasma.log" 2>&1 &
session+=($!)
sleep 15
set_level 87
shot before
"$work/prefix/bin/voltari" >"$work/voltari.log" 2>&1 &
session+=($!)
sleep 6
shot item-light
box=$(python3 "$repo/tests/App/panel-pixels.py" find "$work/before.png" "$work/item-light.png" 756 44)
echo "item: $box"
read -r bx by bw bh <<<"$box"
box="$((bx - 6)) 756 $((bw + 12)) 44"
check_item light
# The item: the tray icon drawn from our pixmap, found by its position in the tray; the panel
# is at the bottom, 44 px high by default.
icon=$(xdotool search --onlyvisible --class plasmashell 2>/dev/null | head -1 || true)
echo "panel window: ${icon:-none}"
item=$(gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
  -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems |
  grep -o ":[0-9.]*" | head -1)
[ -n "$item" ] || fail "no item registered"
# The glyph in the default panel (bottom, 44 px): the first tray icon left of the clock.
at=${VOLTARI_ITEM_AT:-1064 777}
popup() {  # shade
  xdotool mousemove $at click 1
  sleep 2
  shot "popup-$1"
  echo "$1 popup: $(xdotool search --onlyvisible --name "^Voltari\$" getwindowgeometry 2>/dev/null | tr "\n" " ")"
  xdotool key Escape
  sleep 1
  xdotool search --onlyvisible --name "^Voltari\$" >/dev/null 2>&1 && fail "Escape left the popup open"
  xdotool mousemove $at click 1
  sleep 2
  xdotool mousemove 300 300 click 1
  sleep 1
  xdotool search --onlyvisible --name "^Voltari\$" >/dev/null 2>&1 && fail "a click on the desktop left the popup open"
  echo "$1: Escape and a click on the desktop close the popup"
}
popup light
# The third menu entry: Settings.
gdbus call --session -d "$item" -o /MenuBar -m com.canonical.dbusmenu.Event 3 clicked "<\"\">" 0 >/dev/null
sleep 2
shot settings-light
echo "settings: $(xdotool search --onlyvisible --name "Voltari Settings" getwindowgeometry 2>/dev/null | tr "\n" " ")"
# Breeze Dark picked while Voltari runs, the settings window open: as the system settings do
# it (the file rewritten, every Plasma program told), where that tool is installed.
if command -v plasma-apply-colorscheme >/dev/null; then
  plasma-apply-colorscheme BreezeDark >"$work/apply.log" 2>&1
else
  scheme BreezeDark
fi
sleep 4
shot settings-dark
shot item-dark
check_item dark
popup dark
if [ -n "${VOLTARI_E2E_SHOTS:-}" ]; then
  for shade in light dark; do
    convert "$work/popup-$shade.png" -crop 560x660+720+140 +repage "$repo/docs/plasma-x11-popup-$shade.png"
    convert "$work/settings-$shade.png" -scale 50% "$repo/docs/plasma-x11-settings-$shade.png"
    convert "$work/item-$shade.png" -crop 260x44+1020+756 +repage -scale 200% "$repo/docs/plasma-x11-item-$shade.png"
    convert "$work/level-9-$shade.png" -crop 260x44+1020+756 +repage -scale 200% "$repo/docs/plasma-x11-item-$shade-9.png"
  done
fi
echo "shots in $work"
' plasma-e2e "$repo" "$build" "$work"
