// Which names may stand for one file or folder inside a folder of the
// computer. A name is one step of a path: it must not be empty, climb out
// ("." and ".."), hold a separator of either system ('/' or '\') or hold a
// NUL. Names that come from outside (read from a vault, typed by a user)
// are checked with this before they are joined to a folder, so that they
// can never reach outside it.
#ifndef PLATFORM_OS_FILE_NAMES_H
#define PLATFORM_OS_FILE_NAMES_H

#include <string>
#include <string_view>
#include <vector>

namespace os {

// Why name cannot be used as one file or folder name, or nullptr when it
// can.
const char *unsafe_name_reason(std::string_view name);

// text with each byte that is not part of well-formed UTF-8 (utf8::valid,
// text/utf8.h) replaced by U+FFFD, as a text layer expects it. When offsets is given, it receives
// for each byte offset of text (and its end) the offset it has in the result.
std::string repaired_utf8(std::string_view text, std::vector<size_t> *offsets = nullptr);

} // namespace os

#endif
