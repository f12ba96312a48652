#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Every source, script and build file names GPL-3.0-or-later; names each one that does not.
# Exits 77 (skipped) where licensecheck is not installed.
#   licence-check.sh <source dir>
set -euo pipefail
command -v licensecheck >/dev/null || { echo "SKIP: licensecheck is not installed"; exit 77; }
cd "$1"
# One "<file>: <licence>" line per file.
report=$(licensecheck --shortname-scheme=spdx --recursive src tools scripts)
echo "$report" | wc -l | xargs echo "files checked:"
others=$(echo "$report" | awk -F': ' '$NF != "GPL-3.0-or-later"')
if [ -n "$others" ]; then
  echo "FAIL: without GPL-3.0-or-later:" >&2
  echo "$others" >&2
  exit 1
fi
