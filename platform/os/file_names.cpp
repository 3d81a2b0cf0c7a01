/*
 * Checks single path steps and repairs text that is not well-formed UTF-8, with no state between
 * calls. The reasons returned are string literals, so callers need not free them.
 */
#include "platform/os/file_names.h"

#include <algorithm>
#include <cstddef>

#include "text/utf8.h"

namespace os {

const char *unsafe_name_reason(std::string_view name) {
    if (name.empty())
        return "the name is empty";
    if (name == "." || name == "..")
        return "the name is '.' or '..'";
    if (name.find('/') != std::string_view::npos)
        return "the name contains '/'";
    if (name.find('\\') != std::string_view::npos)
        return "the name contains '\\'";
    if (name.find('\0') != std::string_view::npos)
        return "the name contains a NUL character";
    return nullptr;
}

std::string repaired_utf8(std::string_view text, std::vector<size_t> *offsets) {
    std::string out;
    out.reserve(text.size());
    if (offsets)
        offsets->assign(text.size() + 1, 0);
    for (size_t i = 0; i < text.size();) {
        size_t n = utf8::sequence_at(text, i);
        // Every byte of a sequence maps to where that sequence starts in the result. For "a\xFFb"
        // the offsets are 0, 1, 4 and, for the end, 5, since the bad byte grows to three.
        if (offsets)
            for (size_t k = 0; k < std::max<size_t>(n, 1); k++)
                (*offsets)[i + k] = out.size();
        if (n == 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD, the replacement character
            i++;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    if (offsets)
        offsets->back() = out.size();
    return out;
}

} // namespace os
