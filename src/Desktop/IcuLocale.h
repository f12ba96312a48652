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
