#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# What the first refresh costs beside a steady one, with about PROCESSES processes on the machine
# (sleeping children of this shell, the invoking user's): CPU time of `voltari-cli --json
# --count 1` from exec to exit, and a steady refresh as (CPU of --count 6 - CPU of --count 1) / 5,
# RUNS times each, for every CLI given (alternating, so that a change in load touches all alike);
# then the system calls of one --count 1 run of each, per process listed (strace -c -f).
# With -1 only --count 1 is run (the start-up and the first refresh), and each CLI's median,
# lowest and highest are printed at the end: many short runs, for figures that one busy
# moment on the machine cannot move.
#   bench/first-refresh.sh [-n PROCESSES] [-r RUNS] [-1] CLI...     (default 2000 processes, 3 runs)
set -euo pipefail
wanted=2000
runs=3
only_first=
while getopts "n:r:1" option; do
  case $option in
    n) wanted=$OPTARG ;;
    r) runs=$OPTARG ;;
    1) only_first=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-n PROCESSES] [-r RUNS] CLI..." >&2; exit 2; }

# User + system CPU milliseconds of one run of the command, its output discarded.
cpu() {
  python3 -c 'import os, subprocess, sys
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
assert status == 0, status
print(f"{(usage.ru_utime + usage.ru_stime) * 1000:.1f}")' "$@"
}

sleepers=()
cleanup() { [ ${#sleepers[@]} -eq 0 ] || kill "${sleepers[@]}" 2>/dev/null || true; }
trap cleanup EXIT
# find fails when a process ends while it lists /proc; the count stands all the same.
count_processes() { (find /proc -maxdepth 1 -name "[0-9]*" 2>/dev/null || true) | wc -l; }
for ((i = $(count_processes); i < wanted; i++)); do
  sleep 3600 &
  sleepers+=($!)
done
echo "processes: $(count_processes), load average: $(cut -d' ' -f1-3 /proc/loadavg)"

declare -A firsts
for ((run = 1; run <= runs; run++)); do
  for cli in "$@"; do
    one=$(cpu "$cli" --json --count 1)
    firsts[$cli]+=" $one"
    [ -z "$only_first" ] || continue
    six=$(cpu "$cli" --json --count 6)
    python3 -c "s = ($six - $one) / 5; print(f'$cli: first refresh $one ms CPU, steady {s:.1f} ms, ratio {$one / s:.1f}')"
  done
done
if [ -n "$only_first" ]; then
  for cli in "$@"; do
    python3 -c 'import statistics, sys
values = sorted(float(value) for value in sys.argv[2:])
print(f"{sys.argv[1]}: --count 1 median {statistics.median(values):.1f} ms CPU ({values[0]:.1f}-{values[-1]:.1f}, {len(values)} runs)")' \
      "$cli" ${firsts[$cli]}
  done
fi
if command -v strace >/dev/null; then
  for cli in "$@"; do
    total=$(strace -c -f "$cli" --json --count 1 2>&1 >/dev/null | awk '/^100.00/ { print $4 }')
    echo "$cli: $total system calls for --count 1 at $(count_processes) processes"
  done
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
