#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# debian/ agrees with the rest of the tree: Build-Depends are exactly setup.sh's build packages
# (and its check packages, marked <!nocheck>),
# the changelog's newest entry is the project's version, made by the Maintainer.
#   debian-fields.sh <source dir> <project version>
set -euo pipefail
source_dir=$1 version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
control="$source_dir/debian/control"
changelog="$source_dir/debian/changelog"

# The multi-line field with its continuation lines and comments, one dependency a line.
build_depends=$(awk '/^Build-Depends:/{on=1; sub(/^Build-Depends:/, ""); print; next}
                     on && /^#/{next} on && /^[ \t]/{print; next} {on=0}' "$control" | tr ',' '\n')
names() { sed -e 's/[[(<].*//' -e 's/[[:space:]]//g' | grep -v -e '^$' -e '^debhelper-compat$' | sort; }
# Without a build profile: what the programs need. With <!nocheck>: what the tests need.
depends=$(echo "$build_depends" | grep -v '<!nocheck>' | names)
check_depends=$(echo "$build_depends" | grep '<!nocheck>' | names)
setup_list() {
  bash -c "source <(sed -n '/^$1=(/,/^)/p' '$source_dir/scripts/setup.sh'); printf '%s\n' \"\${$1[@]}\"" | sort
}
listed=$(setup_list build_packages | grep -v '^build-essential$')
[ -n "$listed" ] || fail "no build_packages in scripts/setup.sh"
[ "$depends" = "$listed" ] || fail "Build-Depends and setup.sh's build packages differ:
$(diff <(echo "$depends") <(echo "$listed") || true)"
[ "$check_depends" = "$(setup_list check_packages)" ] || fail "Build-Depends <!nocheck> and setup.sh's check packages differ:
$(diff <(echo "$check_depends") <(setup_list check_packages) || true)"
grep -q 'debhelper-compat (= 13)' "$control" || fail "not debhelper-compat 13"

maintainer=$(sed -n 's/^Maintainer: //p' "$control")
[[ $maintainer == "The Voltari developers <"*@*">" ]] || fail "Maintainer: $maintainer"
trailer=$(grep -m1 '^ -- ' "$changelog" | sed -e 's/^ -- //' -e 's/>  .*/>/')
[ "$trailer" = "$maintainer" ] || fail "the changelog's newest entry is by '$trailer', not the Maintainer '$maintainer'"
head=$(head -1 "$changelog")
[[ $head == "voltari ($version)"* ]] || fail "the changelog's newest entry is not $version: $head"
echo "debian/ agrees: $maintainer, $head"
