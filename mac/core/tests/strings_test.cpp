// The string tables: the format, the two tables against each other and
// against the keys the code uses, and the lookup.
#include <fstream>
#include <set>

#include "mac/core/language.h"
#include "mac/core/string_keys.h"
#include "mac/core/string_table.h"
#include "test_support.h"

namespace mac {
namespace {

TEST(StringTable, FormatAndEscapes) {
    std::string error;
    auto table = StringTable::fromText("# comment\n\nA\tone\\ntwo\nB\ta\\tb \\\\ c\nC\t\n", &error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(*table->find("A"), "one\ntwo");
    EXPECT_EQ(*table->find("B"), "a\tb \\ c");
    EXPECT_EQ(*table->find("C"), "");
    EXPECT_EQ(table->find("#"), nullptr);
    EXPECT_EQ(table->entries().size(), 3u);

    const std::pair<const char *, const char *> bad[] = {
        {"A\tone\nA\ttwo\n", "line 2"},    // a key twice
        {"no tab here\n", "line 1"},       // no key and tab
        {"\ttext\n", "line 1"},            // an empty key
        {"A\tbad \\q escape\n", "line 1"}, // an unknown escape
        {"A\tend\\", "line 1"},            // a backslash at the end
        {"A B\ttext\n", "line 1"},         // a space in the key
        {"A\ttext\r\n", "line 1"},         // CR LF
        {"A\t\xff\xfe\n", "not UTF-8"},
    };
    for (const auto &[text, where] : bad) {
        std::string why;
        EXPECT_FALSE(StringTable::fromText(text, &why)) << text;
        EXPECT_NE(why.find(where), std::string::npos) << text << ": " << why;
    }
}

TEST(StringTable, PrintfConversions) {
    using V = std::vector<std::string>;
    EXPECT_EQ(printfConversions("\"%s\" failed"), V{"%s"});
    EXPECT_EQ(printfConversions("%s: %.2f%%     %s: %.2fGB"), (V{"%s", "%.2f", "%s", "%.2f"}));
    EXPECT_EQ(printfConversions("%ld%s and 100%%"), (V{"%ld", "%s"}));
    EXPECT_EQ(printfConversions("%@ is not ours"), V{"%?"});
    EXPECT_EQ(printfConversions("ends in %"), V{"%?"});
    EXPECT_EQ(printfConversions("no values"), V{});
}

// Both tables: the same keys, the same conversions for each, every key of
// the code present, loadable from memory as from a file.
TEST(StringTables, BothLanguagesHoldTheSameKeysAndConversions) {
    std::string error;
    auto en = StringTable::fromFile(std::string(MAC_STRINGS_DIR) + "/en.strings", &error);
    ASSERT_TRUE(en) << error;
    auto zh = StringTable::fromFile(std::string(MAC_STRINGS_DIR) + "/zh-Hans.strings", &error);
    ASSERT_TRUE(zh) << error;

    std::set<std::string> enKeys, zhKeys;
    for (const auto &[key, text] : en->entries())
        enKeys.insert(key);
    for (const auto &[key, text] : zh->entries())
        zhKeys.insert(key);
    EXPECT_EQ(enKeys, zhKeys);
    for (const auto &[key, text] : en->entries()) {
        const std::string *other = zh->find(key);
        if (!other)
            continue;
        EXPECT_EQ(printfConversions(text), printfConversions(*other)) << key;
        EXPECT_FALSE(text.empty()) << key;
    }
    for (const char *key : keys::kUsedByCore) {
        EXPECT_NE(en->find(key), nullptr) << key;
        EXPECT_NE(zh->find(key), nullptr) << key;
    }
    // The texts given in one form only stay that form in both tables.
    for (const char *key : {keys::kJobNotLoggedIn, keys::kJobFolderIntoItself, keys::kUsageNoVault})
        EXPECT_EQ(*en->find(key), *zh->find(key)) << key;
    // Keys "String_1" ... "String_177" only, besides the named ones.
    for (const std::string &key : enKeys)
        if (key.rfind("String_", 0) == 0) {
            int n = std::stoi(key.substr(7));
            EXPECT_TRUE(n >= 1 && n <= 177) << key;
        }

    std::ifstream file(std::string(MAC_STRINGS_DIR) + "/en.strings", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto fromMemory = StringTable::fromText(bytes);
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromMemory->entries(), en->entries());
}

TEST(StringTables, LookupFollowsTheLanguageAndShowsMissingKeys) {
    XXTool tool;
    auto en = StringTable::fromText("String_1\tOK\nOnlyEnglish\tyes\n");
    auto zh = StringTable::fromText("String_1\t确定\n");
    ASSERT_TRUE(en && zh);
    tool.setStringTable(kLanguageEnglish, *en);
    tool.setStringTable(kLanguageChinese, *zh);
    tool.setLanguageName(kLanguageChinese);
    EXPECT_EQ(tool.acquireLocallizedStringFromKey("String_1"), "确定");
    EXPECT_EQ(tool.acquireLocallizedStringFromKey("OnlyEnglish"), "OnlyEnglish")
        << "no fallback to another language: a missing key shows itself";
    EXPECT_EQ(tool.acquireLocallizedStringFromKey(static_cast<const char *>(nullptr)), "");
    tool.setLanguageName(kLanguageEnglish);
    EXPECT_EQ(tool.acquireLocallizedStringFromKey("String_1"), "OK");
    tool.setLanguageName("ja");
    EXPECT_EQ(tool.languageName(), kLanguageEnglish) << "only the two languages";

    std::string error;
    EXPECT_FALSE(tool.loadStringTables("/nonexistent", &error));
    EXPECT_NE(error.find("/nonexistent/en.strings"), std::string::npos) << error;
    EXPECT_EQ(tool.acquireLocallizedStringFromKey("String_1"), "OK") << "tables kept";
}

TEST(Language, FromTheLocale) {
    const std::pair<const char *, const char *> cases[] = {
        {"zh_CN.UTF-8", "zh-Hans"},
        {"zh_TW.UTF-8", "zh-Hans"},
        {"zh_HK", "zh-Hans"},
        {"zh", "zh-Hans"},
        {"zh-Hant", "zh-Hans"},
        {"ZH_sg", "zh-Hans"},
        {"ja_JP.UTF-8", "en"},
        {"de_DE@euro", "en"},
        {"C", "en"},
        {"", "en"},
        {"zha_XX", "en"},
        {"en_US", "en"},
    };
    for (const auto &[locale, language] : cases)
        EXPECT_EQ(languageNameForLocale(locale), language) << locale;

    const std::pair<const char *, const char *> env[] = {
        {"zh_TW.UTF-8", "zh-Hans"}, {"ja_JP.UTF-8", "en"}, {"zh_CN.UTF-8", "zh-Hans"}};
    for (const auto &[lang, language] : env) {
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", lang, 1);
        EXPECT_EQ(systemLanguageName(), language) << lang;
        XXTool fresh;
        EXPECT_EQ(fresh.languageName(), language) << "a new tool starts from the system's";
    }
}

} // namespace
} // namespace mac
