#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
#
# Voltari in Plasma 5.27 on Wayland: kwin_wayland as a window inside Xvfb (with XWayland), kded5
# and plasmashell on it, over a fixture battery; a real click on the item (xdotool on the Xvfb
# window, which kwin takes as its pointer), the popup above it, the settings window. Screenshots
# to docs/ with VOLTARI_E2E_SHOTS=1. Run by hand (root, plasma-desktop); exits 77 without them.
#   tests/App/plasma-wayland-e2e.sh [build-dir]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build/default}" && pwd)
for tool in Xvfb kwin_wayland kded5 plasmashell xdotool dbus-run-session unshare; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for its mount namespace"; exit 77; }
if [ -z "${VOLTARI_PLASMA_INSIDE:-}" ]; then
  export VOLTARI_PLASMA_INSIDE=1
  exec unshare -m --propagation private bash "$0" "$build"
fi
work=$(mktemp -d /tmp/voltari-plasma-wayland-e2e.XXXXXX)
cp -r "$repo/tests/fixtures/sysfs/acpi-energy-discharging/class/power_supply" "$work/power_supply"
mount --bind "$work/power_supply" /sys/class/power_supply
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=wayland LC_ALL=C.UTF-8
{ cat /usr/share/color-schemes/BreezeLight.colors; printf '\n[General]\nColorScheme=BreezeLight\n'; } >"$XDG_CONFIG_HOME/kdeglobals"
# The installed kwin_wayland carries a file capability a container may refuse to exec.
cp /usr/bin/kwin_wayland "$work/kwin_wayland"
display=:$((RANDOM % 400 + 500))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
cat >"$work/session.sh" <<'INNER'
#!/bin/bash
# Started by kwin_wayland: WAYLAND_DISPLAY and its XWayland DISPLAY are set.
work=$1 build=$2
echo "WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=$DISPLAY" >"$work/session.env"
kded5 >"$work/kded.log" 2>&1 &
kactivitymanagerd >"$work/kamd.log" 2>&1 &
sleep 2
plasmashell >"$work/plasma.log" 2>&1 &
sleep 15
"$build/src/voltari" >"$work/voltari.log" 2>&1 &
sleep 600
INNER
export DISPLAY=$display
exec dbus-run-session -- bash -c '
work=$1 build=$2 repo=$3 host=$4
"$work/kwin_wayland" --x11-display "$host" --width 1280 --height 800 --xwayland --socket voltari-kwin \
  --no-lockscreen "bash $work/session.sh $work $build" >"$work/kwin.log" 2>&1 &
sleep 28
export DISPLAY=$host
shot() { /usr/bin/import -window root "$work/$1.png"; }
shot item
cat "$work/session.env" 2>/dev/null
at=${VOLTARI_ITEM_AT:-1064 777}
item=$(gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
  -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems |
  grep -o ":[0-9.]*" | head -1)
[ -n "$item" ] || { echo "FAIL: no item registered"; exit 1; }
for shade in light dark; do
  if [ "$shade" = dark ]; then
    QT_QPA_PLATFORM=offscreen plasma-apply-colorscheme BreezeDark >"$work/apply.log" 2>&1
    sleep 4
  fi
  xdotool mousemove $at click 1
  sleep 2
  shot "popup-$shade"
  xdotool key Escape
  sleep 1
  gdbus call --session -d "$item" -o /MenuBar -m com.canonical.dbusmenu.Event 2 clicked "<\"\">" 0 >/dev/null
  sleep 2
  shot "settings-$shade"
done
if [ -n "${VOLTARI_E2E_SHOTS:-}" ]; then
  for shade in light dark; do
    convert "$work/popup-$shade.png" -crop 560x660+720+140 +repage "$repo/docs/plasma-wayland-popup-$shade.png"
    convert "$work/settings-$shade.png" -scale 50% "$repo/docs/plasma-wayland-settings-$shade.png"
  done
fi
echo "shots in $work"
kill %1 2>/dev/null || true
' plasma-wayland "$work" "$build" "$repo" "$display"
