// Password rules and settings decisions, as tables.
#include <gtest/gtest.h>

#include "map_store.h"
#include "text/utf8.h"
#include "win/app/account_rules.h"
#include "win/app/settings.h"

using namespace winapp;

// Feeds passwords and stored settings to the rules and compares what they decide. Password lengths
// count characters, not UTF-8 bytes. The settings tests use a MapStore, whose map can be preset
// and read directly and whose write counter shows whether a call stored anything. Their steps
// build on values left by earlier ones, so the order matters.
TEST(AccountRules, Strength) {
    // One kind of ASCII letter or digit is Weak, two are Normal, and upper case, lower case and
    // digits together are Strong. Symbols or Chinese characters alone already reach Normal.
    struct {
        const char *password;
        Strength level;
    } cases[] = {
        {"", Strength::None},
        {"123456", Strength::Weak},
        {"ABCDEF", Strength::Weak},
        {"abcdef", Strength::Weak},
        {"abc123", Strength::Normal},
        {"abcdef!", Strength::Normal},
        {"!!!!!!", Strength::Normal},
        {"Abc123", Strength::Strong},
        {"a1B 密码!", Strength::Strong},
        {"密码密码密码", Strength::Normal},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PasswordStrength(c.password), c.level) << c.password;
}

TEST(AccountRules, LiveCheckOfTheTwoFields) {
    // While the second field is empty there is no message, yet confirming stays disabled, so
    // message 0 alone does not mean the entry is accepted. The comparison minds letter case.
    struct {
        const char *fresh, *again;
        int message;
        bool enabled;
    } cases[] = {
        {"", "", 0, false},
        {"abcdef", "", 0, false},
        {"", "abc", kMsgPasswordEmpty, false},
        {"abc", "abc", kMsgPasswordTooShort, false},
        {"abcde", "abcde", kMsgPasswordTooShort, false},
        {"abcdef", "abcdeF", kMsgPasswordMismatch, false},
        {"abcdef", "abcdef", 0, true},
        {"密码密码密码", "密码密码密码", 0, true}, // six characters, eighteen bytes
        {"密码密码密", "密码密码密", kMsgPasswordTooShort, false},
    };
    for (const auto &c : cases) {
        EntryCheck r = ValidateEntries(c.fresh, c.again);
        EXPECT_EQ(r.message, c.message) << c.fresh << " / " << c.again;
        EXPECT_EQ(r.confirmEnabled, c.enabled) << c.fresh << " / " << c.again;
    }
}

TEST(AccountRules, FieldsCutAtThirtyTwoCharacters) {
    // Nine bytes: two for each umlaut and three for the Chinese character.
    EXPECT_EQ(utf8::chars("äöü中"), 4u);
    std::string long_ascii(40, 'x');
    EXPECT_EQ(CutToChars(long_ascii, 32), std::string(32, 'x'));
    std::string chinese;
    for (int i = 0; i < 40; ++i)
        chinese += "密";
    EXPECT_EQ(utf8::chars(CutToChars(chinese, 32)), 32u);
    EXPECT_EQ(CutToChars(chinese, 32).size(), 32u * 3) << "never cut inside a character";
    EXPECT_EQ(CutToChars("short", 32), "short");
}

TEST(Settings, LanguageAtStartAndOnChoice) {
    EXPECT_EQ(FirstRunLanguage(kLanguageChinese), kLanguageChinese);
    EXPECT_EQ(FirstRunLanguage(1031), kLanguageEnglish) << "German becomes English";

    MapStore s;
    EXPECT_EQ(StartupLanguage(s, kLanguageChinese), kLanguageChinese);
    EXPECT_EQ(s.values["language.type"], "chinese") << "stored when absent";
    EXPECT_EQ(StartupLanguage(s, kLanguageEnglish), kLanguageChinese) << "the stored one wins";
    // An unknown stored word gives English, even though the language passed in is Chinese.
    s.values["language.type"] = "klingon";
    EXPECT_EQ(StartupLanguage(s, kLanguageChinese), kLanguageEnglish);

    MapStore c;
    EXPECT_EQ(ChooseLanguage(c, 0, kLanguageEnglish), kLanguageEnglish);
    EXPECT_EQ(c.writes, 0) << "choosing the current language writes nothing";
    // Index 0 is English and 1 is Chinese. Index 5 below is out of range and keeps the current
    // language without a write.
    EXPECT_EQ(ChooseLanguage(c, 1, kLanguageEnglish), kLanguageChinese);
    EXPECT_EQ(c.values["language.type"], "chinese");
    EXPECT_EQ(ChooseLanguage(c, 5, kLanguageChinese), kLanguageChinese);
    EXPECT_EQ(c.writes, 1);
}

TEST(Settings, BackupLocationWindowModel) {
    MapStore s;
    EnsureBackNumber(s);
    EXPECT_EQ(s.values["back.number"], "5");
    s.values["back.number"] = "7";
    EnsureBackNumber(s);
    EXPECT_EQ(s.values["back.number"], "7") << "an existing count is kept";

    BackupLocationModel m;
    // The stored word is matched in any letter case.
    s.values["backup.location"] = "APPDATA";
    m.Load(s);
    EXPECT_EQ(m.location, 1);
    EXPECT_EQ(m.count, 7);
    EXPECT_FALSE(m.retention);
    EXPECT_EQ(s.values["auto.backup"], "no") << "written when absent";

    // The count stays within 1 to 99 at both ends. The later Up takes it from 1 to 2, the number
    // Save writes below.
    m.count = 99;
    m.Up();
    EXPECT_EQ(m.count, 99);
    m.count = 1;
    m.Down();
    EXPECT_EQ(m.count, 1);
    m.Up();
    m.SetRetention(s, true);
    EXPECT_EQ(s.values["auto.backup"], "yes") << "the box is written at once";
    // Unlike the retention box, the location and the count reach the store only with Save.
    m.location = 0;
    m.Save(s);
    EXPECT_EQ(s.values["backup.location"], "document");
    EXPECT_EQ(s.values["back.number"], "2");

    // No number, a negative one, and one just outside each end. Load must bring each into 1 to 99;
    // which value it picks is left open.
    for (const char *bad : {"abc", "-3", "0", "100"}) {
        s.values["back.number"] = bad;
        m.Load(s);
        EXPECT_GE(m.count, 1) << bad;
        EXPECT_LE(m.count, 99) << bad;
    }
}
