/*
 * Judges and mends names as raw bytes. unsafe_name_reason returns a fixed text, or null for a name
 * it accepts, and does not look at the encoding. valid_utf8 and repaired_utf8 both step through
 * the text with utf8_sequence_at, so they agree on what is well formed.
 */
#include "platform/os/file_names.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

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

namespace {

// The length of the well-formed UTF-8 sequence that starts at text[i], or 0
// when the bytes there are not one.
size_t utf8_sequence_at(std::string_view text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned c = byte(i);
    size_t extra;
    uint32_t cp, min;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        extra = 1, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0)
        extra = 2, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0)
        extra = 3, cp = c & 0x07, min = 0x10000;
    else
        return 0;
    // i + extra is the index of the last byte needed, so a sequence cut off by the end is refused
    // before byte() reads past it.
    if (i + extra >= text.size())
        return 0;
    for (size_t k = 1; k <= extra; k++) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // min refuses overlong forms: C0 80 decodes to 0, below 0x80. Surrogates and values past
    // U+10FFFF are refused too.
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return extra + 1;
}

} // namespace

bool valid_utf8(std::string_view text) {
    for (size_t i = 0, n; i < text.size(); i += n)
        if ((n = utf8_sequence_at(text, i)) == 0)
            return false;
    return true;
}

std::string repaired_utf8(std::string_view text, std::vector<size_t> *offsets) {
    std::string out;
    out.reserve(text.size());
    // One entry more than the bytes, so that the end of the text maps too: the bytes 'a', FF, 'b'
    // give 0, 1, 4, 5.
    if (offsets)
        offsets->assign(text.size() + 1, 0);
    for (size_t i = 0; i < text.size();) {
        size_t n = utf8_sequence_at(text, i);
        if (offsets)
            for (size_t k = 0; k < std::max<size_t>(n, 1); k++)
                (*offsets)[i + k] = out.size();
        if (n == 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD, the replacement character
            // Moving on by a single byte keeps a good character after a bad lead: C3 41 becomes
            // U+FFFD and 'A'.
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
