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
# since exec (wall). Every start opens a copy of the same history file, made fresh before it (a
# killed start would leave a hot journal behind): HISTORY_FILE, or a scripted week
# (voltari-history-fill); preferences and desktop files from an empty home; English texts.
#   bench/tray-start-up.sh [-r RUNS] [-f HISTORY_FILE] VOLTARI...
#     (default 10 runs; TrayStartUpProbe and voltari-history-fill from build/default)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
runs=10
history=
while getopts "r:f:" option; do
  case $option in
    r) runs=$OPTARG ;;
    f) history=$(realpath "$OPTARG") ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-r RUNS] [-f HISTORY_FILE] VOLTARI..." >&2; exit 2; }
probe=${TRAY_START_UP_PROBE:-$repo/build/default/bench/TrayStartUpProbe}

if [ -z "${TRAY_START_UP_INNER:-}" ]; then
  programs=()
  for program in "$@"; do programs+=("$(realpath "$program")"); done
  export TRAY_START_UP_INNER=1 TRAY_START_UP_PROBE=$probe
  exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$0" -r "$runs" ${history:+-f "$history"} "${programs[@]}"
fi

home=$(mktemp -d /tmp/voltari-tray-start-up.XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export LC_ALL=C.UTF-8 XDG_STATE_HOME=$home/state XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
  XDG_RUNTIME_DIR=$home/runtime
if [ -z "$history" ]; then
  history=$home/week.sqlite
  "$repo/build/default/tools/voltari-history-fill" "$history" 7 >/dev/null
fi
mkdir -p "$XDG_STATE_HOME/voltari"
start() {  # program: one start with a fresh copy of the history, its figures on stdout
  rm -f "$XDG_STATE_HOME/voltari/"*
  cp "$history" "$XDG_STATE_HOME/voltari/history.sqlite"
  "$probe" "$1"
}
echo "processes: $(find /proc -maxdepth 1 -name "[0-9]*" | wc -l), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "history: $(du -k "$history" | cut -f1) KB"
for program in "$@"; do start "$program" >/dev/null; done
declare -A results
for ((run = 1; run <= runs; run++)); do
  for program in "$@"; do
    line=$(start "$program")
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
