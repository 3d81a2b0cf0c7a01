// Name rules, vault path normalisation and the password length rule.
#include <gtest/gtest.h>

#include "names.h"
#include "password.h"
#include "vault_tree.h"

namespace {

TEST(names, unsafe_names_from_a_vault)
{
    const std::pair<std::string, bool> cases[] = {
        {"file.txt", true}, {"..hidden", true}, {"a b", true}, {"名前", true},
        {"", false},        {".", false},       {"..", false}, {"a/b", false},
        {"a\\b", false},    {std::string("a\0b", 3), false},
    };
    for (const auto &[name, safe] : cases)
        EXPECT_EQ(unsafe_name_reason(name) == nullptr, safe) << testing::PrintToString(name);
}

TEST(names, names_the_vault_cannot_store)
{
    EXPECT_EQ(unstorable_name_reason("plain.txt"), nullptr);
    EXPECT_NE(unstorable_name_reason("why?.txt"), nullptr);
    EXPECT_NE(unstorable_name_reason("a\\b"), nullptr);
}

TEST(names, printable_escapes_control_characters)
{
    EXPECT_EQ(printable("a\x1b[31mb\n\x7f"), "a\\x1b[31mb\\x0a\\x7f");
    EXPECT_EQ(printable("ü ok"), "ü ok");
}

TEST(vault_paths, normalisation)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},           {"/", ""},         {"a", "a"},           {"/a/b/", "a/b"},
        {"a//b", "a/b"},    {"a\\b", "a/b"},   {"./a/./b", "a/b"},   {"a/../b", "b"},
        {"a/b/..", "a"},    {"a/..", ""},
    };
    for (const auto &[in, want] : cases) {
        std::string out;
        ASSERT_TRUE(normalize_vault_path(in, out)) << in;
        EXPECT_EQ(out, want) << in;
    }
    std::string out;
    EXPECT_FALSE(normalize_vault_path("..", out));
    EXPECT_FALSE(normalize_vault_path("a/../../b", out));
}

TEST(vault_paths, folder_containment_ignores_case)
{
    EXPECT_TRUE(is_same_or_below("Docs", "docs"));
    EXPECT_TRUE(is_same_or_below("docs", "DOCS/sub/x"));
    EXPECT_TRUE(is_same_or_below("", "anything"));
    EXPECT_FALSE(is_same_or_below("docs", "docs2"));
    EXPECT_FALSE(is_same_or_below("docs/sub", "docs"));
}

TEST(passwords, six_to_thirty_two_characters)
{
    const std::pair<std::string, bool> cases[] = {
        {"12345", false},
        {"123456", true},
        {std::string(32, 'x'), true},
        {std::string(33, 'x'), false},
        {"ééééé", false},           // 5 characters in 10 bytes
        {"éééééé", true},           // 6 characters
        {std::string(16, 'x') + "éééééééééééééééé", true}, // 32 characters, 48 bytes
    };
    for (const auto &[pw, ok] : cases)
        EXPECT_EQ(password_problem(pw) == nullptr, ok) << pw;
}

} // namespace
