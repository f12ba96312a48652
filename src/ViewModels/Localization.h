#pragma once

#include <QString>

#include <string_view>

namespace voltari {

// The one seam between string-table keys (English text, also the fallback) and the user's
// locale: looked up in the application's translations, the key itself where none exists.
QString localizedText(std::string_view key);

} // namespace voltari
