#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
#
# tests/App/upower-fixture.py against `upower -i`, what the desktops' applets read: the fixture's
# battery as upowerd reports it, a rewritten level and a charger plugged in taken at `sync`, the
# battery moved away and back, and nothing left running after `stop` or after its caller ends.
# No root needed: upowerd reads the fixture tree through umockdev, not through /sys.
# Exits 77 (skipped) without upower or umockdev.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fixture_py="$here/upower-fixture.py"
command -v upower >/dev/null || { echo "SKIP: upower is not installed"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/voltari-upower-fixture.XXXXXX")
trap 'python3 "$fixture_py" stop "$work/upower" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$here/../fixtures/sysfs/acpi-energy-discharging/class/power_supply" "$work/power_supply"
fail() { echo "FAIL: $*" >&2; exit 1; }
battery() { upower -i /org/freedesktop/UPower/devices/battery_BAT0 | sed -n "s/^ *$1: *//p"; }

set +e
exports=$(/usr/bin/python3 "$fixture_py" start "$work/upower" "$work/power_supply" $$)
rc=$?
set -e
[ $rc -eq 77 ] && exit 77
[ $rc -eq 0 ] || fail "start: $(cat "$work/upower/controller.log" 2>/dev/null)"
eval "$exports"
case $DBUS_SYSTEM_BUS_ADDRESS in unix:path="$work"/*) ;; *) fail "not a private bus: $DBUS_SYSTEM_BUS_ADDRESS" ;; esac
pid=$(cat "$work/upower/pid")
upowerd=$(gdbus call --system -d org.freedesktop.DBus -o /org/freedesktop/DBus \
  -m org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.UPower | tr -dc 0-9)

# The fixture as it is: 73 %, discharging, on no charger.
[ "$(battery percentage)" = "73%" ] || fail "percentage $(battery percentage), not 73%"
[ "$(battery state)" = discharging ] || fail "state $(battery state)"

# Each row: capacity, status, charger online; what upower then reports.
while read -r capacity status online percentage state warning; do
  echo "$capacity" >"$work/power_supply/BAT0/capacity"
  echo $((52260000 * capacity / 100)) >"$work/power_supply/BAT0/energy_now"
  echo "$status" >"$work/power_supply/BAT0/status"
  echo "$online" >"$work/power_supply/AC/online"
  /usr/bin/python3 "$fixture_py" sync "$work/upower"
  got="$(battery percentage) $(battery state) $(battery warning-level)"
  [ "$got" = "$percentage $state $warning" ] || fail "at $capacity % $status: upower says '$got'"
done <<'ROWS'
87 Discharging 0 87% discharging none
9 Discharging 0 9% discharging low
50 Charging 1 50% charging none
ROWS

mv "$work/power_supply/BAT0" "$work/BAT0.away"
/usr/bin/python3 "$fixture_py" sync "$work/upower"
! upower -e | grep -q battery_BAT0 || fail "the battery moved away is still listed"
mv "$work/BAT0.away" "$work/power_supply/BAT0"
/usr/bin/python3 "$fixture_py" sync "$work/upower"
[ "$(battery percentage)" = "50%" ] || fail "the battery back reads $(battery percentage)"

/usr/bin/python3 "$fixture_py" stop "$work/upower"
! kill -0 "$pid" 2>/dev/null || fail "the controller outlived stop"
! kill -0 "$upowerd" 2>/dev/null || fail "upowerd outlived stop"
! pgrep -f "$work/upower" >/dev/null || fail "processes left after stop: $(pgrep -af "$work/upower")"

# Started by a shell that then ends: everything goes with it.
upowerd=$(bash -c 'eval "$(/usr/bin/python3 "$1" start "$2/again" "$2/power_supply" $$)"
  gdbus call --system -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.UPower | tr -dc 0-9' _ "$fixture_py" "$work")
for _ in $(seq 50); do
  kill -0 "$upowerd" 2>/dev/null || pgrep -f "$work/again" >/dev/null || break
  sleep 0.1
done
! kill -0 "$upowerd" 2>/dev/null || fail "upowerd outlived the shell that started it"
! pgrep -f "$work/again" >/dev/null || fail "processes left after their caller ended: $(pgrep -af "$work/again")"
echo OK
