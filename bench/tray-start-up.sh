#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# The tray application's CPU from exec to its item's registration, RUNS times for every
# `voltari` given (alternating, so that a change in load touches all alike), on one Xvfb and a
# private session bus where TrayStartUpProbe serves the StatusNotifierWatcher: it stops the
# program on its RegisterStatusNotifierItem and takes the process's user + system CPU from
# wait4 (cpu), the run time of the threads still alive from schedstat (threads) and the time
# since exec (wall). The history file lives in a directory of the run's own, made by one
# uncounted start of each build first; the English texts (LC_ALL=C.UTF-8).
#   bench/tray-start-up.sh [-r RUNS] VOLTARI...     (default 10 runs; the probe from build/default)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
runs=10
while getopts "r:" option; do
  case $option in
    r) runs=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-r RUNS] VOLTARI..." >&2; exit 2; }
probe=${TRAY_START_UP_PROBE:-$repo/build/default/bench/TrayStartUpProbe}

if [ -z "${TRAY_START_UP_INNER:-}" ]; then
  programs=()
  for program in "$@"; do programs+=("$(realpath "$program")"); done
  export TRAY_START_UP_INNER=1 TRAY_START_UP_PROBE=$probe
  exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$0" -r "$runs" "${programs[@]}"
fi

home=$(mktemp -d /tmp/voltari-tray-start-up.XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export LC_ALL=C.UTF-8 XDG_STATE_HOME=$home/state XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
  XDG_RUNTIME_DIR=$home/runtime
echo "processes: $(find /proc -maxdepth 1 -name "[0-9]*" | wc -l), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for program in "$@"; do "$probe" "$program" >/dev/null; done
declare -A results
for ((run = 1; run <= runs; run++)); do
  for program in "$@"; do
    line=$("$probe" "$program")
    results[$program]+="$line"$'\n'
    echo "$program: $line"
  done
done
for program in "$@"; do
  printf '%s' "${results[$program]}" | python3 -c '
import statistics, sys
rows = [dict(field.split("=") for field in line.split()) for line in sys.stdin if line.strip()]
def summary(key):
    values = sorted(float(row[key]) for row in rows)
    return f"{key} median {statistics.median(values):.1f} ms ({values[0]:.1f}–{values[-1]:.1f})"
print(sys.argv[1] + ": " + ", ".join(summary(key) for key in ("cpu_ms", "threads_ms", "wall_ms")))' "$program"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
