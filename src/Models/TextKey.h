#pragma once

// Marks a string-table key where it is written, in code that does not look it up itself (plain
// C++ without Qt, tables of keys). Expands to the literal; `lupdate` is told to read it as
// QT_TRID_NOOP (scripts/update-translations.sh), so every key reaches the German table.
// Code that looks a literal up at once writes localizedText("...") instead, which lupdate also finds.
#define VOLTARI_TEXT(key) key
