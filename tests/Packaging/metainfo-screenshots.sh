#!/usr/bin/env bash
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
