#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# The manual pages format without a warning, and each program's --help, its manual page and the
# options its parser accepts name the same options.
#   manual-pages.sh <man dir> <source dir> <voltari-cli> [<voltari>]
set -euo pipefail
man_dir=$1 source_dir=$2 cli=$3 app=${4:-}
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v man >/dev/null || { echo "SKIP: man is not installed"; exit 77; }

# The long options a text names (--word), one a line.
options() { grep -o -E -- '--[a-z][a-z-]*' | sort -u; }
# The page as a reader sees it, without hyphenation, so that no option is split.
rendered() { MANWIDTH=200 man --nh --nj -E UTF-8 -l "$1" 2>/dev/null | col -b; }

check() {  # <program> <page> <parser source>
  local program=$1 page=$2 parser=$3 warnings
  warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  local help manual accepted text
  text=$(rendered "$page")
  help=$(env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 "$program" --help | options)
  manual=$(options <<<"$text")
  accepted=$(grep -o -E '"--[a-z][a-z-]*"' "$parser" | tr -d '"' | sort -u)
  [ "$help" = "$accepted" ] || fail "$(basename "$program") --help and the options it accepts differ:
$(diff <(echo "$help") <(echo "$accepted") || true)"
  missing=$(comm -23 <(echo "$help") <(echo "$manual"))
  [ -z "$missing" ] || fail "$(basename "$page") does not describe: $missing"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES; do
    grep -q "^$section" <<<"$text" || fail "$(basename "$page") has no $section"
  done
  echo "$(basename "$page"): $(echo $help)"
}

# The examples of voltari-cli(1) that end by themselves work as printed: run from a shell in a
# throwaway home under LANG=C.UTF-8 (as a fresh login has it) on this machine's battery, each
# exits 0 and prints something; one that sets a language prints other words than without it.
# Not run: the endless monitor, the low power mode switch (it changes the machine) and the
# history (it needs a recorded file).
examples() {
  local home line plain reading status=0 bin
  home=$(mktemp -d)
  bin=$(cd "$(dirname "$cli")" && pwd)
  while IFS= read -r line; do
    case $line in *--low-power-mode* | *history*) continue ;; esac
    case $line in *--count* | *--version* | *--help*) ;; *) continue ;; esac
    if [[ $line == *"| jq "* ]] && ! command -v jq >/dev/null; then continue; fi
    reading=$(cd "$home" && env -i PATH="$bin:/usr/bin:/bin" HOME="$home" LANG=C.UTF-8 \
      sh -c "$line" 2>&1) || { echo "FAIL: example '$line' exited $?: $reading" >&2; status=1; continue; }
    [ -n "$reading" ] || { echo "FAIL: example '$line' printed nothing" >&2; status=1; continue; }
    if [[ $line =~ ^(LANG|LANGUAGE|LC_ALL|LC_MESSAGES)= ]]; then
      plain=$(cd "$home" && env -i PATH="$bin:/usr/bin:/bin" HOME="$home" LANG=C.UTF-8 \
        sh -c "${line#* }" 2>&1)
      [ "$(tail -n +2 <<<"$reading" | tr -d '0-9')" != "$(tail -n +2 <<<"$plain" | tr -d '0-9')" ] \
        || { echo "FAIL: example '$line' prints the same as without its language" >&2; status=1; }
    fi
    echo "example ran: $line"
  done < <(rendered "$man_dir/voltari-cli.1" | sed -n '/^EXAMPLES/,/^SEE ALSO/s/^\t *//p')
  rm -rf "$home"
  return $status
}

check "$cli" "$man_dir/voltari-cli.1" "$source_dir/tools/voltari-cli/CliOptions.cpp"
examples || fail "an example of voltari-cli(1) does not work as printed"
if [ -n "$app" ]; then
  check "$app" "$man_dir/voltari.1" "$source_dir/src/App/LaunchOptions.cpp"
fi
