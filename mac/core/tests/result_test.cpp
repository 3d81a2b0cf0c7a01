// The result object: what a code makes, the number stored, and the tips
// table.
#include "mac/core/disk_result.h"
#include "mac/core/string_keys.h"
#include "test_support.h"

namespace mac {
namespace {

class Result : public ::testing::Test {
  protected:
    void SetUp() override { test::UseLanguage(kLanguageEnglishName); }
    static constexpr const char *kLanguageEnglishName = "en";
};

TEST_F(Result, SuccessAndFailure) {
    XXDiskResultObjct ok(1, "", "");
    EXPECT_TRUE(ok.isSuccess());
    EXPECT_EQ(ok.successCode(), 1);
    EXPECT_EQ(ok.successDic().at(kDiskSuccessCodeKey), "1");
    EXPECT_TRUE(ok.errorDic().empty());

    XXDiskResultObjct failed(-1, "6+0", "fs_mkdir--17");
    EXPECT_FALSE(failed.isSuccess());
    EXPECT_EQ(failed.successCode(), -1);
    EXPECT_TRUE(failed.successDic().empty());
    auto dic = failed.errorDic();
    EXPECT_EQ(dic.at(kDiskErrorEareKey), "6+0");
    EXPECT_EQ(dic.at(kDiskErrorCodeKey), "17");
    EXPECT_EQ(dic.at(kDiskErrorTipsKey), "fs_mkdir--17");

    XXDiskResultObjct own(-1, "1+0", "fs_lock---1", "held elsewhere");
    EXPECT_EQ(own.errorTips(), "held elsewhere");
    EXPECT_EQ(own.errorCode(), -1);
}

TEST_F(Result, ErrorNumbers) {
    const std::tuple<const char *, const char *, long long> cases[] = {
        {"3+0", "fs_login--13", 13}, {"1+0", "fs_mount---1", -1},
        {"4+0", "wrong", 0},         {"6+1", "4", 4},
        {"12+1", "10", 10},          {"9+1", "x", 0},
        {"nothing", "a--5", 5},
    };
    for (const auto &[area, code, number] : cases)
        EXPECT_EQ(XXDiskResultObjct::errorNumberFor(area, code), number) << area << " " << code;
}

TEST_F(Result, TipsTable) {
    using test::Tr;
    struct {
        const char *area, *code;
        std::string tips;
    } cases[] = {
        {"1+1", "1", Tr("String_103")},
        {"1+0", "fs_mount--20",
         Tr("VaultCannotOpen").replace(Tr("VaultCannotOpen").find("%s"), 2, "fs_mount--20")},
        {"2+1", "1", Tr("String_104")},
        {"2+1", "2", Tr("String_105")},
        {"2+0", "fs_mkfs--5", "fs_mkfs--5"},
        {"3+1", "1", Tr("String_104")},
        {"3+1", "2", Tr("String_142")},
        {"3+0", "fs_login--13", Tr("String_142")},
        {"3+0", "anything", Tr("String_142")},
        {"4+1", "2", Tr("String_105")},
        {"4+1", "3", Tr("String_105")},
        {"4+0", "the old one is wrong", "the old one is wrong"},
        {"6+1", "2", Tr("String_106")},
        {"6+1", "3", Tr("String_107")},
        {"6+1", "4", Tr("String_98")},
        {"6+0", "fs_mkdir--17", "fs_mkdir--17"},
        {"7+1", "2", "未登录"},
        {"8+1", "5", "文件夹已存在"},
        {"8+1", "8", "文件出错"},
        {"12+1", "3", "未选择文件"},
        {"12+1", "9", "不可将文件夹复制/移动到自己内部"},
        {"12+1", "10", Tr("String_176")},
        {"7+1", "9", Tr("String_102")}, // into itself is copy and move's alone
        {"9+1", "1", Tr("String_93")},
        {"1+1", "2", Tr("String_102")},
        {"6+1", "4x", Tr("String_102")},
        {"5+1", "1", Tr("String_102")},
        {"no area", "1", Tr("String_102")},
        {"3+2", "1", Tr("String_102")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(XXDiskResultObjct::tipsFromErrorEareCode(c.area, c.code), c.tips)
            << c.area << " " << c.code;
    EXPECT_NE(Tr("String_103"), "String_103") << "the table is loaded";
}

TEST_F(Result, ChineseTipsKeepTheirTextInEnglish) {
    XXTool::shareTool().setLanguageName("zh-Hans");
    EXPECT_EQ(XXDiskResultObjct::tipsFromErrorEareCode("3+0", "fs_login--1"), "密码错误。");
    XXTool::shareTool().setLanguageName("en");
    EXPECT_EQ(XXDiskResultObjct::tipsFromErrorEareCode("7+1", "4"), "未选择目标文件夹");
}

} // namespace
} // namespace mac
