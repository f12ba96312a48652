#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
#
# voltari-cli beside top, htop and btop on the same machine in the same window: spawns N
# sleeping children as the invoking user, starts every monitor at a 2 s refresh, lets them
# settle, then takes each one's CPU time (utime + stime from /proc/PID/stat) over the same
# window and prints it per refresh and as a ratio to voltari-cli's.
#
#   scripts/compare-monitors.sh [-n CHILDREN] [-w SECONDS] [-b BASELINE_CLI] [VOLTARI_CLI]
#
# -b runs a second voltari-cli (an earlier build, say) in the same window, so a before/after
# pair and the peers share one load. Needs top and script(1) (util-linux); htop and btop are
# compared where they are installed.
set -euo pipefail

children=2000
window=40
baseline=""
while getopts "n:w:b:" option; do
    case "$option" in
    n) children=$OPTARG ;;
    w) window=$OPTARG ;;
    b) baseline=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
cli=${1:-build/default/tools/voltari-cli}
interval=2
settle=6

for tool in top script; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
# htop and btop are compared where installed, and said to be missing otherwise.
peers=()
for tool in htop btop; do
    if command -v "$tool" >/dev/null; then peers+=("$tool"); else echo "left out, not installed: $tool" >&2; fi
done
has_peer() { [[ " ${peers[*]} " == *" $1 "* ]]; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [[ -n ${sleeper:-} ]] && kill "$sleeper" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The children: one parent forks them and waits, so one kill ends them all.
python3 - "$children" <<'EOF' &
import os, signal, sys, time
n = int(sys.argv[1])
kids = []
for _ in range(n):
    pid = os.fork()
    if pid == 0:
        signal.signal(signal.SIGTERM, signal.SIG_DFL)
        while True:
            signal.pause()
    kids.append(pid)
def stop(*_):
    for kid in kids:
        os.kill(kid, signal.SIGKILL)
    os._exit(0)
signal.signal(signal.SIGTERM, stop)
while True:
    signal.pause()
EOF
sleeper=$!
while (( $(pgrep -c -P "$sleeper" || true) < children )); do sleep 0.5; done

# btop reads its refresh interval from its configuration.
mkdir -p "$work/config/btop"
printf 'update_ms = %d\nshown_boxes = "cpu mem net proc"\n' $((interval * 1000)) >"$work/config/btop/btop.conf"

# htop and btop need a terminal: script(1) gives each one a pseudo-terminal of a fixed size,
# its input a FIFO that stays open and silent (no keystrokes).
mkfifo "$work/keys"
exec 3<>"$work/keys"
in_terminal() {
    script -qfec "stty rows 50 cols 200; exec $*" /dev/null <&3 >/dev/null 2>&1 &
}

declare -A tool_pid
"$cli" --count 100000 >/dev/null 2>&1 &
pids+=($!)
tool_pid[voltari]=$!
if [[ -n $baseline ]]; then
    "$baseline" --count 100000 >/dev/null 2>&1 &
    pids+=($!)
    tool_pid[baseline]=$!
fi
top -b -d "$interval" >/dev/null 2>&1 &
pids+=($!)
tool_pid[top]=$!
if has_peer htop; then
    XDG_CONFIG_HOME=$work/config TERM=xterm-256color in_terminal htop -d $((interval * 10))
    pids+=($!)
fi
if has_peer btop; then
    XDG_CONFIG_HOME=$work/config TERM=xterm-256color in_terminal btop
    pids+=($!)
fi
sleep 1
# The monitors themselves, not their script(1) wrappers.
for peer in "${peers[@]}"; do tool_pid[$peer]=$(pgrep -n -x "$peer"); done

cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

sleep "$settle"
declare -A before
for name in "${!tool_pid[@]}"; do before[$name]=$(cpu_ticks "${tool_pid[$name]}"); done
load_start=$(cut -d' ' -f1 /proc/loadavg)
sleep "$window"
declare -A spent
for name in "${!tool_pid[@]}"; do spent[$name]=$(( $(cpu_ticks "${tool_pid[$name]}") - before[$name] )); done
load_end=$(cut -d' ' -f1 /proc/loadavg)
processes=$( (find /proc -maxdepth 1 -regex '/proc/[0-9]+' -user "$(id -u)" 2>/dev/null || true) | wc -l)

hz=$(getconf CLK_TCK)
refreshes=$((window / interval))
echo "children $children, $processes processes of uid $(id -u), window ${window}s ($refreshes refreshes), load average $load_start -> $load_end"
printf '%-10s %12s %10s\n' monitor "ms/refresh" "÷ voltari"
for name in voltari baseline top htop btop; do
    [[ -n ${spent[$name]:-} ]] || continue
    awk -v n="$name" -v t="${spent[$name]}" -v v="${spent[voltari]}" -v hz="$hz" -v r="$refreshes" \
        'BEGIN { ms = t * 1000 / hz / r; printf "%-10s %12.1f %9.2fx\n", n, ms, (v > 0 ? t / v : 0) }'
done
