#include "platform/ui/text_util.h"

#include "text/utf8.h"

namespace ui {

namespace {

// Decodes one code point at `s[i]`; advances `i`. A byte that starts no
// well-formed sequence (text/utf8.h: overlong forms and surrogates
// included) yields U+FFFD and one byte, as os::repaired_utf8 replaces it, so
// that code point offsets agree with the repaired text the canvas lays out.
char32_t DecodeOne(std::string_view s, std::size_t &i) {
    char32_t cp;
    std::size_t n = utf8::sequence_at(s, i, &cp);
    if (n == 0) {
        ++i;
        return 0xFFFD;
    }
    i += n;
    return cp;
}

} // namespace

void AppendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u32string Utf8ToU32(std::string_view s) {
    std::u32string out;
    // Each decoding step consumes at least one byte, so the byte count is enough room.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();)
        out += DecodeOne(s, i);
    return out;
}

std::string U32ToUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s)
        AppendUtf8(out, cp);
    return out;
}

std::string CutToUtf16Units(std::string_view s, std::size_t units) {
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t start = i;
        char32_t cp = DecodeOne(s, i);
        std::size_t need = cp >= 0x10000 ? 2 : 1;
        // With two units, "a" followed by a character outside the basic plane needs 1 + 2, so only
        // "a" is returned.
        if (used + need > units)
            return std::string(s.substr(0, start));
        used += need;
    }
    return std::string(s);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // ASCII folding keeps the length, so different lengths settle it. Other bytes must match
    // exactly.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace ui
