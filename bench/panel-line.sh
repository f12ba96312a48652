#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# What a panel line costs: CPU time per refresh of `voltari-cli --status-line` beside the full
# monitor (`voltari-cli`, which samples every process), with about PROCESSES processes on the
# machine, and the one-shot `--count 1 --status-line` from exec to exit (hyperfine).
#   bench/panel-line.sh [build-dir] [processes]      (default build/default, 2000)
# Per refresh = (CPU of 11 refreshes - CPU of 1) / 10: start-up and the first sample cancel out.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build/default}" && pwd)
wanted=${2:-2000}
cli="$build/tools/voltari-cli"
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 1; }

# Children's user + system CPU seconds of one run of the command.
cpu() {
  python3 -c 'import os, subprocess, sys
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
assert status == 0, status
print(f"{usage.ru_utime + usage.ru_stime:.4f}")' "$@"
}

sleepers=()
cleanup() { [ ${#sleepers[@]} -eq 0 ] || kill "${sleepers[@]}" 2>/dev/null || true; }
trap cleanup EXIT
# find fails when a process ends while it lists /proc; the count stands all the same.
count_processes() { (find /proc -maxdepth 1 -name "[0-9]*" 2>/dev/null || true) | wc -l; }
have=$(count_processes)
for ((i = have; i < wanted; i++)); do
  sleep 3600 &
  sleepers+=($!)
done
echo "processes: $(count_processes)"

per_refresh() {
  local one eleven
  one=$(cpu "$@" --count 1)
  eleven=$(cpu "$@" --count 11)
  python3 -c "print(f'{($eleven - $one) / 10 * 1000:.2f} ms CPU per refresh (1 refresh: $one s, 11: $eleven s)')"
}
echo "--status-line: $(per_refresh "$cli" --status-line)"
echo "--waybar:      $(per_refresh "$cli" --waybar)"
echo "full monitor:  $(per_refresh "$cli")"
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 3 --runs 30 "$cli --count 1 --status-line"
fi
