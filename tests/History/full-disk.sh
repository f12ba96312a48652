#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the
# GNU General Public License as published by the Free Software Foundation, either version 3 of
# the License, or (at your option) any later version.
# A real full disk for the history's tests: a 32 MiB tmpfs on a temporary directory, mounted in
# a private mount namespace (as root, as CI runs; in a user namespace of its own otherwise) and
# named in VOLTARI_FULL_DISK_DIR, so that the tests can fill it and nothing else sees it.
#   full-disk.sh <test program> <GoogleTest filter>
# Skipped (77) where no mount namespace or tmpfs can be made.
set -eu
program=$1
filter=$2
command -v unshare >/dev/null || { echo "skipped: unshare is not installed"; exit 77; }
if [ "$(id -u)" = 0 ]; then
  namespace=(unshare --mount --propagation private)
else
  namespace=(unshare --map-root-user --mount --propagation private)
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/voltari-full-disk-XXXXXX")
trap 'rmdir "$scratch"' EXIT
status=0
"${namespace[@]}" bash -c '
  mount -t tmpfs -o size=32m,mode=0700 voltari-full-disk "$1" 2>/dev/null || exit 77
  VOLTARI_FULL_DISK_DIR=$1 exec "$2" --gtest_filter="$3"
' full-disk "$scratch" "$program" "$filter" || status=$?
if [ "$status" = 77 ] || { [ "$status" != 0 ] && ! "${namespace[@]}" true 2>/dev/null; }; then
  echo "skipped: no mount namespace with a tmpfs of its own here"
  exit 77
fi
exit "$status"
