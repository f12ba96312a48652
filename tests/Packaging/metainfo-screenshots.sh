#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Every screenshot the metainfo names is a file in the repository's docs/, once there is one.
#   metainfo-screenshots.sh <metainfo.xml.in> <docs dir>
set -euo pipefail
metainfo=$1 docs=$2
names=$(sed -n 's|.*<image[^>]*>@VOLTARI_SCREENSHOT_BASE_URL@/\([^<]*\)</image>.*|\1|p' "$metainfo")
[ -n "$names" ] || { echo "FAIL: no screenshots in $metainfo" >&2; exit 1; }
if [ ! -d "$docs" ]; then
  echo "no $docs yet; screenshots named:" $names
  exit 0
fi
missing=0
for name in $names; do
  [ -f "$docs/$name" ] || { echo "FAIL: $docs/$name is missing" >&2; missing=1; }
done
exit $missing
