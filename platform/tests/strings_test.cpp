// The string tables: both languages, the thread's language, the 259-unit cut
// and missing entries.
#include <gtest/gtest.h>

#include <thread>

#include "platform/os/file_names.h"
#include "platform/ui/strings.h"
#include "platform/ui/text_util.h"

namespace ui {
namespace {

// The tests set the calling thread's language and then look up entries by number, checking the
// text, the length limit and what a missing entry gives. The language is state that outlasts a
// test, so the fixture puts English back after each one. The last test parses table text directly,
// without the language.
class UiStrings : public testing::Test {
  protected:
    void TearDown() override { SetThreadUILanguage(kLangEnglish); }
};

TEST_F(UiStrings, LoadsTheEntryOfTheThreadsLanguage) {
    // A missing entry gives an empty string, and there is no fall-back between languages: 810
    // exists in English but is empty in Chinese.
    struct {
        LANGID lang;
        UINT id;
        const char *text;
    } const cases[] = {
        {kLangEnglish, 902, "Confirm"},
        {kLangChinese, 902, "确定"},
        {kLangEnglish, 5205, "Folder"},
        {kLangChinese, 5205, "文件夹"},
        {kLangEnglish, 2012, "简体中文版"},
        {kLangChinese, 2011, "English"},
        {kLangEnglish, 810, "WARNING:\nFormatting will erase all data."},
        {kLangEnglish, 12345, ""},
        {kLangChinese, 810, "" /* no Chinese entry */},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(SetThreadUILanguage(c.lang), c.lang);
        EXPECT_EQ(LoadUiString(c.id), c.text) << c.lang << "/" << c.id;
    }
}

TEST_F(UiStrings, OnlyEnglishAndChineseCanBeChosen) {
    SetThreadUILanguage(kLangChinese);
    // A refused language leaves the current one in force and returns it. Starting from Chinese
    // tells this apart from a reset to English.
    EXPECT_EQ(SetThreadUILanguage(1041), kLangChinese);
    EXPECT_EQ(GetThreadUILanguage(), kLangChinese);
}

TEST_F(UiStrings, TheLanguageBelongsToTheThread) {
    SetThreadUILanguage(kLangChinese);
    std::string fromWorker;
    LANGID workerLang = 0;
    // The worker sets no language and gets English, although its creator chose Chinese. Joining
    // before the checks makes its writes visible here.
    std::thread worker([&] {
        workerLang = GetThreadUILanguage();
        fromWorker = LoadUiString(903);
    });
    worker.join();
    EXPECT_EQ(workerLang, kLangEnglish);
    EXPECT_EQ(fromWorker, "Cancel");
    EXPECT_EQ(LoadUiString(903), "取消");
}

TEST_F(UiStrings, LongEntriesAreCutTo259Units) {
    SetThreadUILanguage(kLangEnglish);
    EXPECT_EQ(LoadUiString(9001), std::string(259, 'A'));
    // 258 units, then a character outside the basic plane (two units) that
    // does not fit whole: it is dropped, never split.
    EXPECT_EQ(LoadUiString(9002), std::string(258, 'B'));
    SetThreadUILanguage(kLangChinese);
    std::string zh = LoadUiString(9001);
    // Counted in characters: each takes one UTF-16 unit but three UTF-8 bytes, so 259 units are
    // 777 bytes.
    EXPECT_EQ(Utf8ToU32(zh), std::u32string(259, U'长'));
}

// Code points as the canvas shows the text: each byte of a malformed
// sequence is one U+FFFD, as in the repaired text it lays out.
TEST(Utf8ToU32, MalformedBytesAreOneReplacementEach) {
    const std::pair<std::string, std::u32string> cases[] = {
        {"a\xC3\xA4\xE4\xB8\xAD\xF0\x9F\x98\x80", U"a\u00E4\u4E2D\U0001F600"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                     // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"x\xE4\xB8", U"x\uFFFD\uFFFD"},                   // cut short at the end
        {"\xE4\x41", U"\uFFFDA"},                          // cut short by another character
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(Utf8ToU32(text), expected) << testing::PrintToString(text);
        EXPECT_EQ(Utf8ToU32(os::repaired_utf8(text)), expected) << testing::PrintToString(text);
    }
}

TEST_F(UiStrings, ParsesTablesAndNamesTheBadLine) {
    std::map<UINT, std::string> table;
    std::string error;
    // Comment and blank lines are skipped, the carriage return is dropped, and the escapes for tab
    // and backslash are decoded.
    ASSERT_TRUE(ParseStringTable("# comment\n\n1\tone\r\n2\ttab\\there\\\\\n", table, error));
    EXPECT_EQ(table[1], "one");
    EXPECT_EQ(table[2], "tab\there\\");
    EXPECT_FALSE(ParseStringTable("1\tok\n2 no tab\n", table, error));
    // Finding the text at position 0 makes this a prefix test; lines count from 1.
    EXPECT_EQ(error.rfind("line 2", 0), 0u) << error;
    EXPECT_FALSE(ParseStringTable("x\tnot a number\n", table, error));
}

} // namespace
} // namespace ui
