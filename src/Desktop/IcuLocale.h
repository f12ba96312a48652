// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QLocale>

#include <unicode/locid.h>

namespace voltari {

// ICU's locale for a Qt one, script and region kept ("sr-Latn-RS", "de-AT"); the C locale is
// US English.
inline icu::Locale icuLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C) {
        return icu::Locale("en_US");
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale converted = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    return U_SUCCESS(status) ? converted : icu::Locale("en_US");
}

} // namespace voltari
