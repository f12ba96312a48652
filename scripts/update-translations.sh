#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Regenerates the German string table from every key in src/ and tools/: keys looked up as
# localizedText("...") and keys marked VOLTARI_TEXT("..."). New keys arrive unfinished with an
# empty translation; fill in <translation> (Qt Linguist or any editor) and commit the file.
#   scripts/update-translations.sh                 update translations/voltari_de.ts in place
#   scripts/update-translations.sh --extract OUT   write only the keys found, to OUT (the tests)
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || lupdate=$(command -v lupdate)
target=translations/voltari_de.ts
if [ "${1:-}" = "--extract" ]; then
  target="$2"
fi
# Ids only, no line numbers, so that the file changes only when a key does.
"$lupdate" -silent -locations none -target-language de_DE \
  -tr-function-alias QT_TRID_NOOP+=VOLTARI_TEXT,qtTrId+=localizedText \
  -extensions cpp,h src tools -ts "$target" 2>&1 | { grep -v 'has no source' || true; } >&2
