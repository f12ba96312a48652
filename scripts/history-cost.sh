#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# The history's cost in the running tray application: two `voltari`, each on its own Xvfb,
# session bus and XEmbed tray (trayer), started together and left idle for SECONDS; one records
# into a fresh history file, the other cannot (its XDG_STATE_HOME is /proc, where no directory
# can be made, so recording stops at once). Prints each one's CPU time (utime + stime from
# /proc/PID/stat) and the recorder's bytes written (write_bytes and wchar from /proc/PID/io).
#   scripts/history-cost.sh [SECONDS [HISTORY_FILE]]     default 900 s, a new file; a given file is
#                                                      copied first (a steady state, no creation)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-900}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {  # name state-home
  XDG_STATE_HOME=$2 xvfb-run -a -s "-screen 0 800x600x24" dbus-run-session -- bash -c \
    "trayer --edge top --widthtype request & sleep 1; build/default/src/voltari & pid=\$!; echo \$pid > $work/$1.pid; \
     sleep $seconds; cat /proc/\$pid/stat > $work/$1.stat; cat /proc/\$pid/io > $work/$1.io; kill \$pid; wait \$pid" \
    > "$work/$1.log" 2>&1
}
mkdir -p "$work/state/voltari"
if [ -n "${2:-}" ]; then cp "$2" "$work/state/voltari/history.sqlite"; fi
run recording "$work/state" &
run without /proc &
wait
ticks=$(getconf CLK_TCK)
for name in recording without; do
  cpu=$(awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "$work/$name.stat")
  echo "$name: ${cpu} s CPU in ${seconds} s; $(grep -E '^(wchar|write_bytes)' "$work/$name.io" | tr '\n' ' ')"
done
ls -l "$work/state/voltari/" 2>/dev/null || true
