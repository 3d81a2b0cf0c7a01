// UTF-8 helpers. Every text of the toolkit is UTF-8; editing controls work on
// code points (std::u32string) and convert at their edges.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// Bytes that are not well-formed UTF-8 (text/utf8.h) decode as U+FFFD, one
// per byte, so no input is ever lost silently.
std::u32string Utf8ToU32(std::string_view s);
std::string U32ToUtf8(std::u32string_view s);
void AppendUtf8(std::string &out, char32_t cp);

// Cuts `s` after `units` UTF-16 code units, never inside a code point (a
// character outside the basic plane counts two units, as on Windows).
std::string CutToUtf16Units(std::string_view s, std::size_t units);

// ASCII case-insensitive equality (class names, tag names, attribute values).
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace ui
