// The user-interface language and the string tables.
//
// Each language has one table: a text file in the repository, embedded in the
// program as the resource ("UISTRINGS", language id). A table line is
//     <id><TAB><text>
// with the escapes \n, \t and \\ in the text; blank lines and lines that start
// with '#' are ignored.
//
// The current language is the calling thread's, as set by
// SetThreadUILanguage; a thread that never set one uses English (1033).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/ui/messages.h"

namespace ui {

using LANGID = std::uint16_t;
inline constexpr LANGID kLangEnglish = 1033;
inline constexpr LANGID kLangChinese = 2052;

LANGID GetThreadUILanguage();
// Returns the language now in effect (only 1033 and 2052 are accepted; any
// other value leaves the language unchanged).
LANGID SetThreadUILanguage(LANGID lang);

// Parses a table; on a malformed line returns false with "line N: ..." in `error`.
bool ParseStringTable(std::string_view text, std::map<UINT, std::string> &out, std::string &error);

// The entry `id` in the thread's language, cut to 259 UTF-16 units (the
// 260-unit buffer with its terminator); empty when the entry is missing.
std::string LoadUiString(UINT id);

} // namespace ui
