// The tool's rules and texts: password rule and strength, sizes, dates,
// the time a transfer has left, MD5, the name check, file kinds.
#include <fstream>

#include "test_support.h"

namespace mac {
namespace {

TEST(PasswordRule, RuleAndStrength) {
    struct {
        std::string password;
        int rule, level;
    } cases[] = {
        {"abcdef", kPasswordValid, kLevelWeak},
        {"123456", kPasswordValid, kLevelWeak},
        {"ABCDEF", kPasswordValid, kLevelWeak},
        {"Abc123", kPasswordValid, kLevelMiddle},
        {"abcABC", kPasswordValid, kLevelMiddle},
        {"abc!@#", kPasswordValid, kLevelMiddle},
        {"Abc123!", kPasswordValid, kLevelStrong},
        {"Abc1x！", kPasswordValid, kLevelStrong},      // a full-width mark counts
        {"【】【】【】", kPasswordValid, kLevelMiddle}, // six characters, not bytes
        {"abc", kPasswordTooShort, kLevelInvalid},
        {"", kPasswordTooShort, kLevelInvalid},
        {"a c", kPasswordTooShort, kLevelInvalid}, // too short wins over a bad character
        {"abc de", kPasswordBadCharacter, kLevelInvalid},
        {"abc-de", kPasswordBadCharacter, kLevelInvalid},
        {"abc_de", kPasswordBadCharacter, kLevelInvalid},
        {"密码abcd", kPasswordBadCharacter, kLevelInvalid},
        {"Abc1２3", kPasswordBadCharacter, kLevelInvalid}, // a full-width digit is not listed
        {"abcde\xff", kPasswordBadCharacter, kLevelInvalid},
        {std::string(32, 'a'), kPasswordValid, kLevelWeak},
        {std::string(33, 'a'), kPasswordTooLong, kLevelInvalid},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(XXTool::judgePasswordIsEffective(c.password), c.rule) << c.password;
        EXPECT_EQ(XXTool::levelWithEffectivePasswork(c.password), c.level) << c.password;
    }
}

TEST(ToolTexts, SizeTexts) {
    const std::pair<uint64_t, const char *> cases[] = {
        {0, "0 KB"},
        {1, "1bytes"},
        {1023, "1023bytes"},
        {1024, "1.00KB"},
        {1536, "1.50KB"},
        {10 * 1024, "10.0KB"},
        {100 * 1024, "100KB"},
        {1048575, "1024KB"},
        {1ull << 20, "1.00MB"},
        {99ull << 20, "99.0MB"},
        {1ull << 30, "1.00GB"},
        {5ull << 40, "5120GB"},
    };
    for (const auto &[size, text] : cases)
        EXPECT_EQ(XXTool::formattedFileSize(size), text) << size;
}

TEST(ToolTexts, DatesInUtcAndLocalTime) {
    EXPECT_EQ(XXTool::changeTimeStringWith(0), "1970-01-01 00:00:00");
    EXPECT_EQ(XXTool::changeTimeStringWith(1700000000), "2023-11-14 22:13:20");
    EXPECT_EQ(XXTool::changeTimeStringWith(-1), "1969-12-31 23:59:59");

    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    XXTool tool;
    EXPECT_EQ(tool.formattedDate(1700000000), "2023-11-15 06:13:20");
    EXPECT_EQ(tool.stringToDate("2023-11-15 06:13:20"), std::optional<std::time_t>(1700000000));
    for (const char *bad :
         {"2023-11-15 6:13:20", "2023-02-30 10:00:00", "2023-11-15 06:13:20x", "yesterday", ""})
        EXPECT_EQ(tool.stringToDate(bad), std::nullopt) << bad;
    std::string now = tool.currentDate();
    ASSERT_EQ(now.size(), 19u);
    auto back = tool.stringToDate(now);
    ASSERT_TRUE(back);
    EXPECT_LE(std::abs(static_cast<long>(*back - std::time(nullptr))), 2);
    unsetenv("TZ");
    tzset();
}

TEST(ToolTexts, TimeLeftFromTheMeasuredSpeed) {
    XXTool tool;
    EXPECT_EQ(tool.speed(), 4.0);
    EXPECT_EQ(tool.timeNeedFromSize(40ull << 20), "00:00:10");
    EXPECT_EQ(tool.timeNeedFromSize((1ull << 20) - 1), "00:00:00") << "whole MiB only";
    tool.transmitStartTime(100);
    tool.transmitEndTime(110, 100ull << 20); // 10 MiB/s
    EXPECT_EQ(tool.speed(), 10.0);
    EXPECT_EQ(tool.timeNeedFromSize(1ull << 30), "00:01:42");
    EXPECT_EQ(tool.timeNeedFromSize(36000ull << 20), "01:00:00");
    tool.transmitEndTime(100, 5ull << 20); // no time passed
    tool.transmitEndTime(120, 0);          // nothing moved
    EXPECT_EQ(tool.speed(), 10.0) << "a speed that cannot be measured keeps the last";
}

TEST(ToolTexts, Md5OfTheUtf8Bytes) {
    EXPECT_EQ(XXTool::md5ForString(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(XXTool::md5ForString("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(XXTool::md5ForString("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
}

TEST(ToolRules, NameCheck) {
    const std::pair<std::string, bool> cases[] = {
        {"report.txt", true},
        {"中文名.txt", true},
        {"Ärger ü", true},
        {"a b", true},
        {"..hidden", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"a<b", false},
        {"a>b", false},
        {"a*b", false},
        {"a?b", false},
        {"a:b", false},
        {"a\"b", false},
        {"a|b", false},
        {"\xff", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto &[name, ok] : cases)
        EXPECT_EQ(XXTool::checkFileName(name), ok) << testing::PrintToString(name);
}

TEST(ToolRules, FileKindsByName) {
    XXTool tool;
    const std::pair<const char *, int> cases[] = {
        {"Report.PDF", kFileDocument}, {"movie.m4a", kFileMusic}, {"notes", kFileOther},
        {"zip", kFileArchive},         {"", kFileOther},          {"photo.JPEG", kFilePicture},
        {"clip.mkv", kFileVideo},      {"a.tar.gz", kFileOther},  {"trailing.", kFileOther},
    };
    for (const auto &[name, type] : cases)
        EXPECT_EQ(tool.changeFileTypeWithName(name), type) << name;
    EXPECT_TRUE(tool.judgeFileType({"txt", "md"}, "MD"));
    EXPECT_FALSE(tool.judgeFileType({"txt"}, "tx"));
}

TEST(ToolRules, SizesOnTheComputer) {
    test::TempFolder t;
    std::filesystem::create_directories(t.path + "/sub/deeper");
    std::ofstream(t.path + "/a") << std::string(10, 'x');
    std::ofstream(t.path + "/sub/.hidden") << std::string(20, 'x');
    std::ofstream(t.path + "/sub/deeper/b") << std::string(30, 'x');
    std::filesystem::create_symlink(t.path + "/sub", t.path + "/link");
    EXPECT_EQ(XXTool::folderSizeAtPath(t.path), 60.0f) << "links not followed";
    EXPECT_EQ(XXTool::folderSizeAtPath(t.path + "/missing"), 0.0f);
    EXPECT_EQ(XXTool::fileSizeAtPath(t.path + "/sub/deeper/b"), 30u);
    EXPECT_EQ(XXTool::fileSizeAtPath(t.path + "/missing"), 0u);
}

} // namespace
} // namespace mac
