#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Builds the fuzz preset and runs every libFuzzer program in fuzz/, each with a seed corpus
# made from tests/fixtures and fuzz/seeds.
#   scripts/fuzz.sh [seconds]     each program for this long (default 60), one after another
# Environment: VOLTARI_FUZZ_RUNS stops a program after that many executions if sooner;
# VOLTARI_FUZZ_PARALLEL runs that many programs at once (default 1); VOLTARI_FUZZ_ONLY names
# the programs to run (space-separated, e.g. "fuzz_smc fuzz_pmset").
# Corpora grow in build/fuzz/corpus/<program>, findings land in build/fuzz/findings/, and each
# program's last status line (executions, coverage) goes to build/fuzz/logs/<program>.log.
# Exits non-zero when any program found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
runs="${VOLTARI_FUZZ_RUNS:--1}"
parallel="${VOLTARI_FUZZ_PARALLEL:-1}"
programs=(fuzz_proc_stat fuzz_proc_io fuzz_proc_schedstat fuzz_proc_children fuzz_power_supply fuzz_smc fuzz_desktop_entry
          fuzz_exec_line fuzz_pmset fuzz_preference_file fuzz_display_text fuzz_dbusmenu fuzz_dbus_request_guard
          fuzz_history_store fuzz_charge_limit)
if [ -n "${VOLTARI_FUZZ_ONLY:-}" ]; then read -r -a programs <<<"$VOLTARI_FUZZ_ONLY"; fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

out=build/fuzz
fixtures=tests/fixtures
rm -rf "$out/seeds"
mkdir -p "$out/seeds" "$out/findings" "$out/logs"

# One seed file per fixture file (or line), named by its path.
seed() {  # seed <program> <name> <content on stdin>
  mkdir -p "$out/seeds/$1"
  cat >"$out/seeds/$1/$(printf '%s' "$2" | tr '/ ' '__')"
}
for leaf in stat io schedstat; do
  for file in "$fixtures"/proc*/*/"$leaf"; do seed "fuzz_proc_$leaf" "$file" <"$file"; done
done
for tree in "$fixtures"/sysfs/*/; do
  # A flattened power-supply tree: "SUPPLY/ATTRIBUTE=TEXT", newlines written as \n.
  {
    for file in "$tree"class/power_supply/*/*; do
      [ -f "$file" ] || continue
      supply=$(basename "$(dirname "$file")")
      printf '%s/%s=%s\n' "$supply" "$(basename "$file")" "$(awk '{printf "%s\\n", $0}' "$file")"
    done
    for attribute in sys_vendor product_name; do
      file="${tree}devices/virtual/dmi/id/$attribute"
      if [ -f "$file" ]; then printf 'dmi/%s=%s\n' "$attribute" "$(head -n 1 "$file")"; fi
    done
  } | seed fuzz_power_supply "$tree"
done
while IFS= read -r -d '' file; do
  seed fuzz_desktop_entry "$file" <"$file"
  grep -m 1 '^Exec=' "$file" | cut -d= -f2- | seed fuzz_exec_line "$file" || true
  grep -m 1 '^Name=' "$file" | cut -d= -f2- | seed fuzz_display_text "$file" || true
done < <(find "$fixtures/applications" -name '*.desktop' -print0)
for file in "$fixtures"/proc*/*/comm; do seed fuzz_display_text "$file" <"$file"; done
for directory in fuzz/seeds/*/; do
  name=$(basename "$directory")
  mkdir -p "$out/seeds/fuzz_$name"
  cp "$directory"* "$out/seeds/fuzz_$name/"
done

run() {  # run <program>
  local program="$1"
  mkdir -p "$out/corpus/$program" "$out/seeds/$program"
  local status=0
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    "$out/fuzz/$program" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 \
      -artifact_prefix="$out/findings/$program-" -rss_limit_mb=2048 -timeout=10 \
      "$out/corpus/$program" "$out/seeds/$program" >"$out/logs/$program.log" 2>&1 || status=$?
  local last
  last=$(grep -E '^#[0-9]+' "$out/logs/$program.log" | tail -n 1 || true)
  local executions
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$program.log")
  printf '%-22s %s executions; %s%s\n' "$program" "${executions:-?}" "${last#* }" \
    "$([ "$status" -ne 0 ] && echo "  FOUND SOMETHING: $out/logs/$program.log")"
  return "$status"
}

failed=0
running=0
for program in "${programs[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failed=1  # whichever ends first frees its slot
    running=$((running - 1))
  fi
  run "$program" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
