// Name rules, vault path normalisation and the password length rule.
#include <gtest/gtest.h>

#include "fs/fs_format.h"
#include "names.h"
#include "password.h"
#include "vault_tree.h"

namespace {

// Checks the text rules that names, paths and passwords must pass: which names are refused, how
// raw bytes are escaped for printing, how a typed path becomes a vault path and how long a
// password may be. The tests call the functions directly, with no vault or drive. printable and
// normalize_vault_path are also tested as a pair, because a name copied from the output must work
// when typed back.
TEST(names, names_the_vault_cannot_store) {
    EXPECT_EQ(fs_name_unstorable("plain.txt"), nullptr);
    EXPECT_NE(fs_name_unstorable("why?.txt"), nullptr);
    EXPECT_NE(fs_name_unstorable("a\\b"), nullptr);
}

TEST(names, printable_escapes_control_characters) {
    EXPECT_EQ(printable("a\x1b[31mb\n\x7f"), "a\\x1b[31mb\\x0a\\x7f");
    EXPECT_EQ(printable("ü ok"), "ü ok");
}

// Every byte that is not printable text prints one way, and a vault path
// typed back as printed names the same bytes.
TEST(names, printed_names_come_back_as_vault_paths) {
    const std::pair<std::string, std::string> cases[] = {
        {"bad\xff.txt", "bad\\xff.txt"},
        {"cut\xc3", "cut\\xc3"},             // a sequence that ends too
                                             // soon
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"}, // a UTF-16 surrogate
        {"back\\slash", "back\\x5cslash"},
        {"tab\there", "tab\\x09here"},
        {"名前 ü", "名前 ü"},
    };
    for (const auto &[raw, shown] : cases) {
        EXPECT_EQ(printable(raw), shown) << raw;
        std::string back;
        if (raw.find('\\') == std::string::npos) { // no stored name holds a backslash
            ASSERT_TRUE(normalize_vault_path("dir/" + shown, back)) << shown;
            EXPECT_EQ(back, "dir/" + raw) << shown;
        }
    }
    std::string out;
    // Decoding \x2f to '/' would turn one name into two path parts, so the call fails instead of
    // splitting.
    EXPECT_FALSE(normalize_vault_path("a\\x2fb", out)) << "an escaped separator";
    EXPECT_FALSE(normalize_vault_path("a\\x00", out)) << "an escaped NUL";
    // Z is no hex digit, so both backslashes act as separators and the result has three parts: a,
    // xZZ and b.
    ASSERT_TRUE(normalize_vault_path("a\\xZZ\\b", out)) << "not an escape: separators";
    EXPECT_EQ(out, "a/xZZ/b");
}

TEST(vault_paths, normalisation) {
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},        {"/", ""},          {"a", "a"},      {"/a/b/", "a/b"}, {"a//b", "a/b"},
        {"a\\b", "a/b"}, {"./a/./b", "a/b"}, {"a/../b", "b"}, {"a/b/..", "a"},  {"a/..", ""},
    };
    for (const auto &[in, want] : cases) {
        std::string out;
        ASSERT_TRUE(normalize_vault_path(in, out)) << in;
        EXPECT_EQ(out, want) << in;
    }
    std::string out;
    EXPECT_FALSE(normalize_vault_path("..", out));
    // The first .. removes a and leaves the root; the second would climb above it and is refused,
    // while a/.. alone gives the empty root path.
    EXPECT_FALSE(normalize_vault_path("a/../../b", out));
}

TEST(vault_paths, folder_containment_ignores_case) {
    EXPECT_TRUE(is_same_or_below("Docs", "docs"));
    EXPECT_TRUE(is_same_or_below("docs", "DOCS/sub/x"));
    EXPECT_TRUE(is_same_or_below("", "anything"));
    // A common prefix is not enough: docs2 starts with docs, but no separator follows there.
    EXPECT_FALSE(is_same_or_below("docs", "docs2"));
    EXPECT_FALSE(is_same_or_below("docs/sub", "docs"));
}

TEST(passwords, six_to_thirty_two_characters) {
    const std::pair<std::string, bool> cases[] = {
        {"12345", false},
        {"123456", true},
        {std::string(32, 'x'), true},
        {std::string(33, 'x'), false},
        {"ééééé", false},                                  // 5 characters in 10 bytes
        {"éééééé", true},                                  // 6 characters
        {std::string(16, 'x') + "éééééééééééééééé", true}, // 32 characters, 48 bytes
    };
    // password_problem returns null for an accepted password, so the null test is compared with
    // the expected verdict.
    for (const auto &[pw, ok] : cases)
        EXPECT_EQ(password_problem(pw) == nullptr, ok) << pw;
}

} // namespace
