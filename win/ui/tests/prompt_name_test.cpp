// The name the exist prompt shows for a conflicting path.
#include <gtest/gtest.h>

#include "win/ui/exist_prompt.h"

TEST(ExistPrompt, LongNamesAreShortenedByCharacters) {
    struct {
        const char *path, *shown;
    } cases[] = {
        {"/home/me/report.pdf", "report.pdf"},
        {"folder/abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"},     // 24: as it is
        {"folder/abcdefghijklmnopqrstuvwxy", "abcdefghij...lmnopqrstuvwxy"}, // 25
        // 30 characters: the first 10, "...", the last 14.
        {"a/abcdefghijklmnopqrstuvwxyz1234", "abcdefghij...qrstuvwxyz1234"},
        // Characters, not bytes: 26 Chinese characters and ".x".
        {"文件一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯.x",
         "文件一二三四五六七八...丙丁戊己庚辛壬癸子丑寅卯.x"},
        {"C:\\dir\\plain", "plain"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vui::PromptName(c.path), c.shown) << c.path;
}
