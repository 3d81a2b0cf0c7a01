/*
 * Converts text between UTF-8 and code points and cuts it to a length in UTF-16 units. DecodeOne
 * does all the reading: Utf8ToU32 and CutToUtf16Units both step through their input with it, so
 * they agree on where a code point starts and on how bad bytes count. AppendUtf8 is the writing
 * side, called by U32ToUtf8 for each code point.
 */
#include "platform/ui/text_util.h"

namespace ui {

namespace {

// Length of the sequence that starts with `lead`, or 0 for a byte that cannot start one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// Decodes one code point at `s[i]`; advances `i`. Bad input yields U+FFFD and one byte.
char32_t DecodeOne(std::string_view s, std::size_t &i) {
    auto lead = static_cast<unsigned char>(s[i]);
    int len = SequenceLength(lead);
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    if (len == 1) {
        ++i;
        return lead;
    }
    // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    char32_t cp = lead & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        // Only the lead is consumed here, so the next call starts at the byte that broke the
        // sequence and a plain letter there is still read.
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += len;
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
