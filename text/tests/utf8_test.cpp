#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One sequence at the start of a text: its length (0 when it is not
// well-formed) and, when it is, its code point.
struct SequenceCase {
    std::string text;
    size_t length;
    char32_t cp;
};

TEST(Utf8, SequenceAtTellsEachFormFromItsFaults) {
    const SequenceCase cases[] = {
        // well-formed: the first and last code point of each length
        {std::string(1, '\0'), 1, 0x00},
        {"\x7F", 1, 0x7F},
        {"\xC2\x80", 2, 0x80},
        {"\xDF\xBF", 2, 0x7FF},
        {"\xE0\xA0\x80", 3, 0x800},
        {"\xEF\xBF\xBF", 3, 0xFFFF},
        {"\xF0\x90\x80\x80", 4, 0x10000},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\xE4\xB8\xAD", 3, 0x4E2D}, // 中
        {"\xED\x9F\xBF", 3, 0xD7FF}, // just below the surrogates
        {"\xEE\x80\x80", 3, 0xE000}, // just above them
        {"\xC3\xA4\xFF", 2, 0xE4},   // what follows is not read
        // overlong forms
        {"\xC0\x80", 0, 0}, // NUL in two bytes
        {"\xC0\xAF", 0, 0}, // '/' in two bytes
        {"\xC1\xBF", 0, 0},
        {"\xE0\x9F\xBF", 0, 0},     // U+07FF in three bytes
        {"\xF0\x8F\xBF\xBF", 0, 0}, // U+FFFF in four bytes
        // UTF-16 surrogates
        {"\xED\xA0\x80", 0, 0}, // U+D800
        {"\xED\xBF\xBF", 0, 0}, // U+DFFF
        // past U+10FFFF, and lead bytes no sequence has
        {"\xF4\x90\x80\x80", 0, 0}, // U+110000
        {"\xF7\xBF\xBF\xBF", 0, 0},
        {"\xF8\x88\x80\x80\x80", 0, 0}, // a five-byte form
        {"\xFE", 0, 0},
        {"\xFF", 0, 0},
        // stray continuation bytes
        {"\x80", 0, 0},
        {"\xBF\x41", 0, 0},
        // cut short: by the end of the text, or by a byte that does not continue
        {"\xC3", 0, 0},
        {"\xE4\xB8", 0, 0},
        {"\xF0\x9F\x98", 0, 0},
        {"\xE4\x41\xAD", 0, 0},
        {"\xF0\x9F\x98\x41", 0, 0},
        {"\xC3\xC3\xA4", 0, 0},
    };
    for (const auto &c : cases) {
        char32_t cp = 0xFFFFFFFF;
        EXPECT_EQ(utf8::sequence_at(c.text, 0, &cp), c.length) << testing::PrintToString(c.text);
        if (c.length)
            EXPECT_EQ(cp, c.cp) << testing::PrintToString(c.text);
        else
            EXPECT_EQ(cp, 0xFFFFFFFF) << "no code point for " << testing::PrintToString(c.text);
        EXPECT_EQ(utf8::valid(c.text), c.length != 0 && c.length == c.text.size())
            << testing::PrintToString(c.text);
    }
}

// A sequence is read where it starts, never past the end of the text it is
// given: a view cut inside a character ends in a truncated sequence.
TEST(Utf8, SequenceAtReadsOnlyInsideTheText) {
    const std::string text = "a\xE4\xB8\xAD";
    EXPECT_EQ(utf8::sequence_at(text, 1), 3u);
    EXPECT_EQ(utf8::sequence_at(std::string_view(text).substr(0, 3), 1), 0u);
    EXPECT_EQ(utf8::sequence_at(text, 2), 0u) << "inside a character";
}

TEST(Utf8, ValidWholeTexts) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain.txt", true},
        {"名前.txt", true},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", true},
        {"caf\xE9", false},                  // Latin-1
        {"a\xE5\x90z", false},               // cut short inside
        {"ok\xC3", false},                   // cut short at the end
        {"\xED\xA0\x80\xED\xB0\x80", false}, // a surrogate pair written as UTF-8
    };
    for (const auto &[text, ok] : cases)
        EXPECT_EQ(utf8::valid(text), ok) << testing::PrintToString(text);
}

TEST(Utf8, CharsCountsCharactersNotBytes) {
    const std::pair<std::string, size_t> cases[] = {
        {"", 0},         {"abcdef", 6}, {"äöü中", 4}, {"\xF0\x9F\x98\x80x", 2},
        {"\x80\x80", 0}, // stray continuation bytes continue nothing
        {"\xE4\xB8", 1}, // a lead cut short still starts a character
    };
    for (const auto &[text, n] : cases)
        EXPECT_EQ(utf8::chars(text), n) << testing::PrintToString(text);
}

// The rule can be applied where a constant is needed.
static_assert(utf8::valid("\xE4\xB8\xAD"));
static_assert(!utf8::valid("\xC0\xAF"));
static_assert(utf8::chars("\xE4\xB8\xAD") == 1);

} // namespace
