#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
#
# Voltari in Plasma 5.27 on Wayland: kwin_wayland as a window inside Xvfb (with XWayland), kded5
# and plasmashell on it, over a fixture battery; a real click on the item (xdotool on the Xvfb
# window, which kwin takes as its pointer), the popup above it and in no taskbar; Escape, a click
# on the desktop, on the panel's empty space and on the item close it; the settings window. Screenshots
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
echo $$ >"$work/session.pid"
trap 'kill $(jobs -p) 2>/dev/null' EXIT
kded5 >"$work/kded.log" 2>&1 &
kactivitymanagerd >"$work/kamd.log" 2>&1 &
sleep 2
plasmashell >"$work/plasma.log" 2>&1 &
sleep 15
"$build/src/voltari" >"$work/voltari.log" 2>&1 &
sleep 600 &
wait $!
INNER
export DISPLAY=$display
# Not exec'd: the trap above ends Xvfb afterwards.
dbus-run-session -- bash -c '
work=$1 build=$2 repo=$3 host=$4
"$work/kwin_wayland" --x11-display "$host" --width 1280 --height 800 --xwayland --socket voltari-kwin \
  --no-lockscreen "bash $work/session.sh $work $build" >"$work/kwin.log" 2>&1 &
sleep 28
export DISPLAY=$host
shot() { /usr/bin/import -window root "$work/$1.png"; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }
shot item
cat "$work/session.env" 2>/dev/null
# Clicks and keys go to the Xvfb window, which kwin takes as its seat; windows are looked up on
# XWayland, the display kwin started.
xwayland=$(sed -n "s/.*DISPLAY=\(:[0-9]*\).*/\1/p" "$work/session.env")
popup_id() { DISPLAY=$xwayland xdotool search --onlyvisible --name "^Voltari\$" 2>/dev/null | head -1; }
at=${VOLTARI_ITEM_AT:-1064 777}
item=$(gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
  -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems |
  grep -o ":[0-9.]*" | head -1)
[ -n "$item" ] || { echo "FAIL: no item registered"; exit 1; }
open_popup() {
  xdotool mousemove $at click 1
  sleep 2
  [ -n "$(popup_id)" ] || fail "a click on the item opened no popup"
}
# A way out, by name: the popup closes on it and stays closed.
closes() {  # what, then the xdotool arguments
  local what=$1
  shift
  open_popup
  xdotool "$@"
  sleep 1.5
  [ -z "$(popup_id)" ] || { fail "$what left the popup open"; xdotool key Escape; sleep 1; return; }
  echo "$what closes the popup"
}
# XWayland hears no click on the desktop or the panel (Wayland surfaces): the clear window
# around the popup takes them, a second click on the item too, which then opens nothing. Before
# any settings window opens, so that the desktop is bare.
closes "a click on the desktop" mousemove 300 300 click 1
shot desktop-click
closes "a click on empty panel space" mousemove 600 777 click 1
shot panel-click
closes "a second click on the item" mousemove $at click 1
sleep 1
[ -z "$(popup_id)" ] || fail "the second click on the item opened the popup again"
shot item-click
for shade in light dark; do
  if [ "$shade" = dark ]; then
    QT_QPA_PLATFORM=offscreen plasma-apply-colorscheme BreezeDark >"$work/apply.log" 2>&1
    sleep 4
  fi
  open_popup
  shot "popup-$shade"
  id=$(popup_id)
  if [ -n "$id" ]; then
    # Above the item (the panel, 44 px, starts at y 756), across its x, and in no taskbar.
    eval "$(DISPLAY=$xwayland xdotool getwindowgeometry --shell "$id")"
    echo "$shade popup: ${WIDTH}x$HEIGHT at ($X, $Y)"
    item_x=${at%% *}
    [ $((Y + HEIGHT)) -le 756 ] && [ "$X" -le "$item_x" ] && [ $((X + WIDTH)) -gt "$item_x" ] ||
      fail "the popup is not above the item"
    DISPLAY=$xwayland xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
      fail "the popup asks for a taskbar entry"
  fi
  xdotool key Escape
  sleep 1.5
  [ -z "$(popup_id)" ] || { fail "Escape left the popup open"; xdotool key Escape; sleep 1; }
  # The third menu entry: Settings.
  gdbus call --session -d "$item" -o /MenuBar -m com.canonical.dbusmenu.Event 3 clicked "<\"\">" 0 >/dev/null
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
kill "$(cat "$work/session.pid")" %1 2>/dev/null || true
wait  # kwin gone before its X server
[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
' plasma-wayland "$work" "$build" "$repo" "$display"
