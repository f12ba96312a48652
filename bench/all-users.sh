#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# What --all-users costs: CPU time per refresh of `voltari-cli --openmetrics`, with PROCESSES idle
# processes that are the caller's own, beside `--all-users --openmetrics` with as many split among
# USERS other users (uids 64001...; accounts need not exist), and beside the caller's alone then.
# Run as root.
#   bench/all-users.sh [build-dir] [processes] [users]      (default build/default, 2000, 4)
# Per refresh = (CPU of 11 refreshes - CPU of 1) / 10: start-up and the first sample cancel out.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build/default}" && pwd)
wanted=${2:-2000} users=${3:-4}
cli="$build/tools/voltari-cli"
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "run as root: --all-users is root only" >&2; exit 1; }

cpu() {
  python3 -c 'import os, subprocess, sys
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
assert status == 0, status
print(f"{usage.ru_utime + usage.ru_stime:.4f}")' "$@"
}
sleepers=()
stop_sleepers() { [ ${#sleepers[@]} -eq 0 ] || kill "${sleepers[@]}" 2>/dev/null || true; wait 2>/dev/null || true; sleepers=(); }
trap stop_sleepers EXIT
count_processes() { find /proc -maxdepth 1 -name "[0-9]*" 2>/dev/null | wc -l; }
per_refresh() {
  local one eleven
  one=$(cpu "$@" --count 1)
  eleven=$(cpu "$@" --count 11)
  python3 -c "import sys; print(f'{(float(sys.argv[2]) - float(sys.argv[1])) / 10 * 1000:.1f}')" "$one" "$eleven"
  echo "    ($(count_processes) processes on the machine after it)" >&2
}
fixture=(--sysfs-root "$repo/tests/fixtures/sysfs/acpi-energy-discharging")

for ((i = 0; i < wanted; i++)); do sleep 3600 & sleepers+=($!); done
echo "$(count_processes) processes on the machine, $wanted of them idle ones of root's own:"
for round in 1 2 3; do echo "  --openmetrics: $(per_refresh "$cli" --openmetrics "${fixture[@]}") ms CPU per refresh"; done
stop_sleepers

for ((i = 0; i < wanted; i++)); do
  uid=$((64001 + i % users))
  setpriv --reuid "$uid" --regid "$uid" --clear-groups sleep 3600 &
  sleepers+=($!)
done
sleep 1
echo "$(count_processes) processes on the machine, $wanted of them idle ones of $users other users:"
for round in 1 2 3; do
  echo "  --all-users --openmetrics: $(per_refresh "$cli" --all-users --openmetrics "${fixture[@]}") ms CPU per refresh"
  echo "  --openmetrics (root's alone): $(per_refresh "$cli" --openmetrics "${fixture[@]}") ms CPU per refresh"
done
