#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
#
# Voltari in GNOME Shell 43 (headless, Wayland, with its AppIndicator extension) over a fixture
# battery: the item and its label, a real click on it and on "Open Dashboard" (mutter's remote
# desktop pointer), the popup under the top bar at the status area's end, focused and not a
# window the shell lists; Escape, a click on the desktop, on the top bar's clock, on the item and
# into another window each close it, and so does the overview; the settings window with
# mutter's decorations, no busy cursor a second after each menu entry. At 87 %, 50 %, 9 % and
# without a battery, in the light and the Dark Style, at scale 1 and 2: the glyph legible on the
# top bar (4.5:1), its fill changing, red when low, no label without a battery, the popup in the
# style (VOLTARI_GNOME_SCALES="1" for one scale).
# VOLTARI_GNOME_FIXTURE names another fixture under tests/fixtures/sysfs (draining-on-ac: the
# drain warning's yellow glyph with its plug). Screenshots go to docs/ when VOLTARI_E2E_SHOTS=1. Needs root (a mount namespace for the
# fixture); exits 77 (skipped) where GNOME Shell or the extension is missing.
#   tests/App/gnome-e2e.sh [build-dir]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build/default}" && pwd)
extension=/usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com
for tool in gnome-shell gjs gdbus dbus-daemon unshare Xwayland; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -d "$extension" ] || { echo "SKIP: the AppIndicator extension is not installed"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for its mount namespace"; exit 77; }

if [ -z "${VOLTARI_GNOME_INSIDE:-}" ]; then
  export VOLTARI_GNOME_INSIDE=1
  exec unshare -m --propagation private bash "$0" "$build"
fi

work=$(mktemp -d /tmp/voltari-gnome-e2e.XXXXXX)
echo "work: $work"  # its file "bus" names the session bus, for probing by hand
fail() { echo "FAIL: $*"; exit 1; }

# The fixture battery over the machine's (none here), and logind hidden: the shell then uses its
# dummy login manager instead of dying on a logind it cannot use.
cp -r "$repo/tests/fixtures/sysfs/${VOLTARI_GNOME_FIXTURE:-acpi-energy-discharging}/class/power_supply" "$work/power_supply"
mount --bind "$work/power_supply" /sys/class/power_supply
mount -t tmpfs tmpfs /run/systemd

# The system bus: with UPower over the fixture battery where tests/App/upower-fixture.py can run
# it, so GNOME's own battery indicator shows beside the item; else a bus of our own without it.
export upower_fixture=${VOLTARI_UPOWER_FIXTURE:-$repo/tests/App/upower-fixture.py}
export VOLTARI_UPOWER_STATE=""
if [ -f "$upower_fixture" ] && started=$(/usr/bin/python3 "$upower_fixture" start "$work/upower" "$work/power_supply" $$); then
  eval "$started"
  VOLTARI_UPOWER_STATE=$work/upower
  trap '/usr/bin/python3 "$upower_fixture" stop "$work/upower" || true; umount /sys/class/power_supply; rm -rf "$work"' EXIT
  echo "UPower over the fixture battery: GNOME's own indicator shows"
else
  cat >"$work/system.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:path=$work/system_bus</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
  dbus-daemon --config-file="$work/system.conf" --fork --print-pid >"$work/system-bus.pid"
  trap 'kill "$(cat "$work/system-bus.pid")" 2>/dev/null || true; umount /sys/class/power_supply; rm -rf "$work"' EXIT
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/system_bus"
  echo "NOTE: no UPower fixture; GNOME's own battery indicator is not shown"
fi

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

# A three-line extension of our own lets Eval and Screenshot answer.
probe="$XDG_DATA_HOME/gnome-shell/extensions/voltari-probe@voltari"
mkdir -p "$probe"
echo '{"uuid":"voltari-probe@voltari","name":"probe","description":"test probe","shell-version":["43"]}' >"$probe/metadata.json"
cat >"$probe/extension.js" <<'JS'
function init() {}
function enable() { global.context.unsafe_mode = true; }
function disable() {}
JS

# At scale 1 and at GNOME's scale 2 (its scaling-factor), each in a session of its own.
for scale in ${VOLTARI_GNOME_SCALES:-1 2}; do
  echo "== scale $scale"
  cp -r "$repo/tests/fixtures/sysfs/${VOLTARI_GNOME_FIXTURE:-acpi-energy-discharging}/class/power_supply/." "$work/power_supply/"
  dbus-run-session -- bash "$repo/tests/App/gnome-e2e-session.sh" "$build" "$work" "$scale" || exit
done
