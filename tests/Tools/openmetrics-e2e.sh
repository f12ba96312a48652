#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# voltari-cli's Prometheus output, checked by Prometheus' own tools and against the kernel.
#   openmetrics-e2e.sh <voltari-cli> <fixtures dir> promtool|node-exporter|churn|cpu-time
#     promtool       `promtool check metrics` passes on the exposition of every sysfs fixture
#     node-exporter  a real node_exporter serves the --textfile series on its /metrics
#     churn          the series count stays fixed while 200 short-lived applications come and go
#     cpu-time       a busy process's energy counter is what the model makes of its CPU time (from
#                    /proc/PID/stat, as ps shows it: 1.56 W per busy CPU) and of the times it was
#                    scheduled (/proc/PID/schedstat: 0.5 mJ each)
#     all-users      --all-users counts another user's busy process, labelled with that user, with
#                    no more capabilities than the metrics service keeps; without it, that process
#                    is not counted
# Exits 77 (skipped) without promtool or node_exporter, and all-users when not root.
set -euo pipefail
cli=$1 fixtures=$2 mode=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; kill -CONT "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Nothing of the user's: a private home, configuration and data.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/share"
export XDG_CACHE_HOME="$work/cache" LC_ALL=C.UTF-8
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_DATA_DIRS" "$XDG_CACHE_HOME"

# The expositions of one run, one file each (split at # EOF): exposition-1, exposition-2, ...
split_expositions() {
  awk -v dir="$work" 'BEGIN { n = 1 } { print > (dir "/exposition-" n) } /^# EOF$/ { close(dir "/exposition-" n); n++ }' "$1"
}

case $mode in
promtool)
  command -v promtool >/dev/null || { echo "SKIP: no promtool (Debian's prometheus package)"; exit 77; }
  checked=0
  for fixture in "$fixtures"/sysfs/*/; do
    "$cli" --openmetrics --count 1 --sysfs-root "$fixture" >"$work/out" || fail "$fixture: voltari-cli failed"
    tail -n 1 "$work/out" | grep -qx '# EOF' || fail "$fixture: no # EOF at the end"
    promtool check metrics <"$work/out" || fail "$fixture: promtool check metrics"
    checked=$((checked + 1))
  done
  echo "promtool check metrics passed on $checked fixtures"
  ;;

node-exporter)
  command -v prometheus-node-exporter >/dev/null || { echo "SKIP: no prometheus-node-exporter"; exit 77; }
  mkdir "$work/textfiles"
  "$cli" --textfile "$work/textfiles/voltari.prom" --count 2 --sysfs-root "$fixtures/sysfs/acpi-energy-discharging" \
    || fail "voltari-cli --textfile failed"
  ls -A "$work/textfiles" | grep -qx voltari.prom || fail "no voltari.prom"
  [ "$(ls -A "$work/textfiles" | wc -l)" = 1 ] || fail "a temporary file was left: $(ls -A "$work/textfiles")"
  # A free port, asked of the kernel; taken again by node_exporter a moment later.
  for attempt in 1 2 3; do
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    prometheus-node-exporter --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
      --collector.textfile --collector.textfile.directory="$work/textfiles" >"$work/exporter.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do
      if curl -sf "http://127.0.0.1:$port/metrics" >"$work/metrics" 2>/dev/null; then break 2; fi
      kill -0 "${pids[-1]}" 2>/dev/null || break
      sleep 0.1
    done
  done
  [ -s "$work/metrics" ] || { cat "$work/exporter.log" >&2; fail "node_exporter did not answer"; }
  grep -qx 'node_textfile_scrape_error 0' "$work/metrics" || { cat "$work/exporter.log" >&2; fail "the textfile collector reported an error"; }
  for series in 'voltari_battery_level_ratio 0.73' 'voltari_battery_power_watts -9.845' \
                'voltari_battery_state{state="discharging"} 1' 'voltari_build_info{version="'; do
    grep -qF "$series" "$work/metrics" || fail "node_exporter does not serve $series"
  done
  grep -q '^voltari_application_energy_joules_total{app_id="other",app_name="other"} ' "$work/metrics" \
    || fail "node_exporter does not serve the applications' energy"
  grep -q '^# TYPE voltari_application_energy_joules_total counter' "$work/metrics" || fail "the counter lost its type"
  echo "node_exporter serves $(grep -c '^voltari_' "$work/metrics") voltari samples"
  # SIGTERM ends a monitor that writes one and removes the file: no stale readings are served.
  "$cli" --textfile "$work/textfiles/running.prom" --sysfs-root "$fixtures/sysfs/full-on-ac" &
  running=$!
  for _ in $(seq 50); do [ -f "$work/textfiles/running.prom" ] && break; sleep 0.1; done
  [ -f "$work/textfiles/running.prom" ] || fail "no textfile from a running monitor"
  kill -TERM "$running"
  wait "$running" || fail "SIGTERM: status $?"
  [ ! -e "$work/textfiles/running.prom" ] || fail "the textfile stayed after SIGTERM"
  # A textfile that cannot be written ends the monitor with status 1, saying why.
  status=0
  "$cli" --textfile "$work/missing/voltari.prom" --count 1 --sysfs-root "$fixtures/sysfs/full-on-ac" 2>"$work/error" || status=$?
  [ "$status" = 1 ] && grep -qF "cannot write $work/missing/voltari.prom: No such file or directory" "$work/error" \
    || fail "an unwritable textfile: status $status, $(cat "$work/error")"
  ;;

churn)
  # 200 programs of their own name (copies of bash), 40 at a time, each starting a sleep 20 times a
  # second for 4 to 5 s: long enough to be sampled twice and charged, as a build's compiler runs are.
  mkdir "$work/programs"
  for i in $(seq 200); do cp "$(command -v bash)" "$work/programs/short-lived-$i"; done
  "$cli" --openmetrics --top 3 --count 16 --sysfs-root "$fixtures/sysfs/acpi-energy-discharging" >"$work/out" &
  cli_pid=$!
  # Beside it, one that gives every application a series: it shows they were all charged.
  "$cli" --openmetrics --top 1000 --count 16 --sysfs-root "$fixtures/sysfs/acpi-energy-discharging" >"$work/all" &
  all_pid=$!
  pids+=($cli_pid $all_pid)
  sleep 1
  for batch in $(seq 0 4); do
    for i in $(seq $((batch * 40 + 1)) $((batch * 40 + 40))); do
      "$work/programs/short-lived-$i" -c 'while [ $SECONDS -lt 5 ]; do sleep 0.05; done' &
    done
    wait $(jobs -p | grep -vxe "$cli_pid" -e "$all_pid") 2>/dev/null || true
  done
  wait "$cli_pid" || fail "voltari-cli failed"
  wait "$all_pid" || fail "voltari-cli --top 1000 failed"
  charged=$(grep -o 'app_name="short-lived-[0-9]*"' "$work/all" | sort -u | wc -l)
  [ "$charged" -ge 190 ] || fail "only $charged of the 200 short-lived programs were charged at all"
  split_expositions "$work/out"
  previous_other=0
  for n in $(seq 2 16); do
    file="$work/exposition-$n"
    [ -f "$file" ] || fail "exposition $n missing"
    count=$(grep -c '^voltari_application_power_watts{' "$file" || true)
    [ "$count" = 4 ] || { cat "$file" >&2; fail "exposition $n has $count application series, not 3 and other"; }
    energy=$(grep -c '^voltari_application_energy_joules_total{' "$file" || true)
    [ "$energy" = 4 ] || fail "exposition $n has $energy energy series"
    other=$(sed -n 's/^voltari_application_energy_joules_total{app_id="other",app_name="other"} //p' "$file")
    awk -v a="$other" -v b="$previous_other" 'BEGIN { exit !(a >= b) }' || fail "other went back from $previous_other to $other"
    previous_other=$other
  done
  seen=$( (cat "$work"/exposition-* | grep -o 'app_name="short-lived-[0-9]*"' || true) | sort -u | wc -l)
  echo "$charged of 200 short-lived programs charged; 15 expositions of 3 applications and other;" \
       "other's energy rose to $previous_other J; short-lived programs with a series of their own: $seen"
  ;;

cpu-time)
  # No battery: no measured system power, so the estimate is not scaled toward one.
  cp "$(command -v yes)" "$work/voltari-burner"
  "$work/voltari-burner" >/dev/null &
  burner=$!
  pids+=($burner)
  sleep 0.5
  ticks() { awk '{ print $14 + $15 }' "/proc/$burner/stat"; }
  runs() { awk '{ print $3 }' "/proc/$burner/schedstat"; }
  "$cli" --openmetrics --top 1000 --count 6 --sysfs-root "$fixtures/sysfs/peripheral-only" >"$work/out" &
  cli_pid=$!
  pids+=($cli_pid)
  start=$(ticks) start_runs=$(runs)
  sleep 6
  kill -STOP "$burner"
  stop=$(ticks) stop_runs=$(runs)
  wait "$cli_pid" || fail "voltari-cli failed"
  split_expositions "$work/out"
  joules=$(sed -n 's/^voltari_application_energy_joules_total{app_id="[^"]*",app_name="voltari-burner"} //p' "$work/exposition-6")
  [ -n "$joules" ] || { cat "$work/exposition-6" >&2; fail "no series for the busy process"; }
  hz=$(getconf CLK_TCK)
  awk -v j="$joules" -v t=$((stop - start)) -v hz="$hz" -v runs=$((stop_runs - start_runs)) 'BEGIN {
    expected = 1.56 * t / hz + 0.0005 * runs
    printf "busy process: %.2f CPU-seconds, scheduled %d times: %.2f J expected, %.2f J counted\n", t / hz, runs, expected, j
    exit !(j >= expected * 0.95 - 0.25 && j <= expected * 1.05 + 0.25)
  }' || fail "the energy counter does not match the process's CPU time"
  ;;

all-users)
  [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null || { echo "SKIP: needs root and setpriv"; exit 77; }
  chmod 755 "$work"
  cp "$(command -v yes)" "$work/other-users-burner"
  # A user with no account: a uid nothing else on the machine runs as.
  setpriv --reuid 64999 --regid 64999 --clear-groups "$work/other-users-burner" >/dev/null &
  pids+=($!)
  sleep 0.5
  burner_ticks() { awk '{ print $14 + $15 }' "/proc/${pids[-1]}/stat"; }
  before=$(burner_ticks)
  # The capabilities the unit keeps (CapabilityBoundingSet=).
  setpriv --bounding-set -all,+sys_ptrace,+dac_read_search --inh-caps -all \
    "$cli" --all-users --openmetrics --top 1000 --count 3 --sysfs-root "$fixtures/sysfs/peripheral-only" >"$work/all"
  after=$(burner_ticks)
  "$cli" --openmetrics --top 1000 --count 3 --sysfs-root "$fixtures/sysfs/peripheral-only" >"$work/own"
  split_expositions "$work/all"
  line=$(grep "^voltari_application_energy_joules_total{app_id=\"process:$work/other-users-burner\",app_name=\"other-users-burner\",user=\"64999\"}" "$work/exposition-3") \
    || { cat "$work/exposition-3" >&2; fail "--all-users did not count uid 64999's busy process (by its path, with its user)"; }
  echo "$line"
  # Against the CPU the burner really got while the monitor ran (a loaded machine gives it less
  # than a core); the counter covers the 4 s between the first and the last refresh of that span.
  awk -v j="${line##* }" -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" \
    'BEGIN { exit !(t > 0 && j > 1.56 * t / hz * 0.5) }' \
    || fail "its energy (${line##* } J) is too low for the $((after - before)) ticks of CPU it used"
  if grep -q other-users-burner "$work/own"; then fail "without --all-users another user's process was counted"; fi
  # Anyone else is refused, saying why.
  status=0
  setpriv --reuid 64999 --regid 64999 --clear-groups "$cli" --all-users --openmetrics --count 1 >/dev/null 2>"$work/refused" \
    || status=$?
  [ "$status" = 1 ] && grep -q -- '--all-users needs root' "$work/refused" || fail "a user's --all-users: status $status, $(cat "$work/refused")"
  ;;

*) fail "unknown mode $mode" ;;
esac
