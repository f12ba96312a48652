#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# The charge limit's installed files, staged with DESTDIR under the build's own prefix: the
# polkit action valid against polkit's DTD and bound to the installed helper, and the system
# unit accepted by systemd-analyze verify with the helper it starts.
#   charge-limit-files.sh <build dir> <install prefix>
set -euo pipefail
build=$1 prefix=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
dtd=/usr/share/polkit-1/policyconfig-1.dtd
for tool in xmllint systemd-analyze; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
[ -f "$dtd" ] || { echo "SKIP: no $dtd (package polkitd)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR="$work/root" cmake --install "$build" >/dev/null
staged="$work/root$prefix"
helper="$prefix/libexec/voltari-charge-limit"
policy="$staged/share/polkit-1/actions/org.voltari.Voltari.set-charge-limit.policy"
unit="$staged/lib/systemd/system/voltari-charge-limit.service"
[ -x "$work/root$helper" ] || fail "$helper is not installed"
[ -f "$policy" ] || fail "no polkit action"
[ -f "$unit" ] || fail "no system unit"

xmllint --noout --dtdvalid "$dtd" "$policy"
value() { xmllint --xpath "string($1)" "$policy"; }
[ "$(value '/policyconfig/action/@id')" = org.voltari.Voltari.set-charge-limit ] || fail "action id"
[ "$(value "/policyconfig/action/annotate[@key='org.freedesktop.policykit.exec.path']")" = "$helper" ] \
  || fail "the action does not name the installed helper"
[ "$(value '/policyconfig/action/defaults/allow_active')" = auth_admin_keep ] || fail "allow_active"
[ "$(value '/policyconfig/action/defaults/allow_any')" = auth_admin ] || fail "allow_any"
[ "$(value '/policyconfig/action/defaults/allow_inactive')" = auth_admin ] || fail "allow_inactive"

grep -qxF "ExecStart=$helper restore" "$unit" || fail "the unit does not start the installed helper"
# verify wants the program to exist: the staged one stands in, under the unit's own name.
mkdir -p "$work/verify"
sed "s|$helper|$work/root$helper|" "$unit" > "$work/verify/voltari-charge-limit.service"
(cd "$work/verify" && systemd-analyze verify --man=no ./voltari-charge-limit.service) 2>&1 | tee "$work/verify.log"
[ ! -s "$work/verify.log" ] || fail "systemd-analyze verify reported the above"

# The sleep hook starts the unit after every resume, and only then.
hook="$staged/lib/systemd/system-sleep/voltari-charge-limit"
[ -x "$hook" ] || fail "no executable systemd-sleep hook"
grep -q 'systemctl --no-block start voltari-charge-limit.service' "$hook" || fail "the hook does not start the unit"
man --warnings -E UTF-8 -l "$staged/share/man/man8/voltari-charge-limit.8" >/dev/null 2>"$work/man.log" || true
[ ! -s "$work/man.log" ] || { cat "$work/man.log" >&2; fail "voltari-charge-limit(8) has warnings"; }
echo "charge limit files OK"
