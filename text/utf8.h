// UTF-8, the encoding of every text that crosses a boundary here: vault
// names, paths, passwords, the windows' strings. One reading of it for every
// layer, the storage core included, so that a name the core maps to the
// Windows rules, the tool prints, the mount refuses and the windows show
// is well-formed by one rule everywhere.
//
// Well-formed means: each character is one sequence of 1 to 4 bytes, a lead
// byte followed by exactly the continuation bytes (10xxxxxx) it announces,
// in the shortest form its code point has (no overlong forms), never a
// UTF-16 surrogate (U+D800 to U+DFFF) and never past U+10FFFF.
//
// Header only, no state: safe from any thread.
#ifndef TEXT_UTF8_H
#define TEXT_UTF8_H

#include <cstddef>
#include <string_view>

namespace utf8 {

// The length (1 to 4) of the well-formed sequence that starts at text[i],
// or 0 when the bytes there are not one (a stray continuation byte, a lead
// byte that no sequence has, a sequence cut short by the end of text or by
// another lead, an overlong form, a surrogate, past U+10FFFF). When cp is
// given it receives the code point of a well-formed sequence.
constexpr size_t sequence_at(std::string_view text, size_t i, char32_t *cp = nullptr) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t n;
    char32_t v, min;
    if (lead < 0x80) {
        if (cp)
            *cp = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0)
        n = 2, v = lead & 0x1F, min = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        n = 3, v = lead & 0x0F, min = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        n = 4, v = lead & 0x07, min = 0x10000;
    else
        return 0;
    if (n > text.size() - i)
        return 0;
    for (size_t k = 1; k < n; k++) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        v = (v << 6) | (byte(i + k) & 0x3F);
    }
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    if (cp)
        *cp = v;
    return n;
}

// Whether all of text is well-formed UTF-8 (the empty text is).
constexpr bool valid(std::string_view text) {
    for (size_t i = 0, n; i < text.size(); i += n)
        if ((n = sequence_at(text, i)) == 0)
            return false;
    return true;
}

// The characters of text as a person counts them (a password's length, a
// field's limit): the bytes that do not continue a character, so that each
// well-formed sequence counts once. Of a malformed text each ASCII or lead
// byte counts once and a stray continuation byte not at all.
constexpr size_t chars(std::string_view text) {
    size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

} // namespace utf8

#endif
