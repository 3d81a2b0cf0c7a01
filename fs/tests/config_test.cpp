// The configuration file: reading keys, and what the file looks like,
// byte for byte, after each set or removal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "vault_fixture.h"

namespace {

class Config : public test::VaultTest {
  protected:
    std::filesystem::path file() const { return vault_dir() / "config"; }
    void put(const std::string &text) { test::write_host_file(file(), text); }
    // The raw bytes of the file, so that line ends and tabs count in comparisons.
    std::string contents() const {
        auto b = test::read_host_file(file());
        return {b.begin(), b.end()};
    }
    // Turns a null result into nullopt, which keeps "no value" apart from an empty value, and
    // frees the returned copy.
    std::optional<std::string> get(const char *key) {
        char *v = fs_config_get(key);
        if (!v)
            return std::nullopt;
        std::string s = v;
        free(v);
        return s;
    }
};

TEST_F(Config, Reading) {
    // Section and key names match in any case, but a quoted subsection only exactly. Of repeated
    // keys the last wins, and a key without "=" reads as no value. A malformed line ends the
    // reading and what came before it stands, so "x" is found and the later "y" is not. In the
    // escape case, the backslash at the line end joins two lines, and the spaces on both sides of
    // it survive as two.
    struct {
        const char *file;
        const char *key;
        std::optional<std::string> value;
    } cases[] = {
        {"\xEF\xBB\xBF[core]\n\tprompt = x\n", "core.prompt", "x"},
        {"\xEF\xBB[core]\n\tprompt = x\n", "core.prompt", std::nullopt}, // partial mark
        {"[Core]\nPrompt = x\n", "core.prompt", "x"},
        {"[sec \"Sub\"]\n\tkey = v\n", "sec.Sub.key", "v"},
        {"[sec \"Sub\"]\n\tkey = v\n", "sec.sub.key", std::nullopt},
        {"[a.B]\n\tk = v\n", "a.b.k", "v"},
        {"[core]\n\tprompt = \"a # b\"   ; note\n", "core.prompt", "a # b"},
        {"[core]\n\tprompt = a   b   \n", "core.prompt", "a   b"},
        {"[core]\n\tprompt = one\n\tprompt = two\n", "core.prompt", "two"},
        {"[core]\n\tprompt\n", "core.prompt", std::nullopt},
        {"[core]\r\n\tprompt = crlf\r\n", "core.prompt", "crlf"},
        {"[core]\n\tprompt = a\\tb\\n\\\"c\\\\ \\\n d\n", "core.prompt", "a\tb\n\"c\\  d"},
        {"[core]\n\tprompt = x # c\n!bad\n\tprompt = y\n", "core.prompt", "x"},
        {"[core]\n\tprompt = \"open\n", "core.prompt", std::nullopt},
        {"; comment\n# another\n[core] prompt=tight\n", "core.prompt", "tight"},
    };
    for (auto &c : cases) {
        put(c.file);
        EXPECT_EQ(get(c.key), c.value) << c.file;
    }
    std::filesystem::remove(file());
    EXPECT_EQ(get("core.prompt"), std::nullopt);
}

// Results seen here: 0 for done, 1 for a bad character in a name, 2 for a missing section or key
// part, 5 when the key to change has several values or the key to remove is absent. With a nonzero
// result the file stays as it was.
TEST_F(Config, SettingRewritesOnlyWhatItMust) {
    // A new key goes to the end of its section, and a new section to the end of the file, after a
    // newline if the last line lacks one. A replaced line is written anew with "\n" and the key as
    // the caller spelled it, while the lines around it keep their bytes, even "\r\n" or malformed
    // ones. Removing the last key takes the section header along, unless a comment remains in the
    // section.
    struct {
        const char *before; // nullptr: no file
        const char *key;
        const char *value; // nullptr: remove
        int result;
        const char *after; // nullptr: no file
    } cases[] = {
        {nullptr, "core.prompt", "my dog", 0, "[core]\n\tprompt = my dog\n"},
        {"[core]\n\tprompt = my dog\n", "core.prompt", "cat", 0, "[core]\n\tprompt = cat\n"},
        {"[core]\n\ta = 1\n\tb = 2\n[other]\n\tc = 3\n", "core.prompt", "x", 0,
         "[core]\n\ta = 1\n\tb = 2\n\tprompt = x\n[other]\n\tc = 3\n"},
        {"[other]\n\tc = 3", "core.prompt", "x", 0, "[other]\n\tc = 3\n[core]\n\tprompt = x\n"},
        {"[core]\n[x]\n", "core.prompt", "v", 0, "[core]\n\tprompt = v\n[x]\n"},
        {"", "core.prompt", "v", 0, "[core]\n\tprompt = v\n"},
        {"[core]\n\tprompt = x\n", "core.prompt", " lead", 0, "[core]\n\tprompt = \" lead\"\n"},
        {"[core]\n\tprompt = x\n", "core.prompt", "a;b", 0, "[core]\n\tprompt = \"a;b\"\n"},
        {"[core]\n\tprompt = x\n", "core.prompt", "t\tq\"\\\n", 0,
         "[core]\n\tprompt = t\\tq\\\"\\\\\\n\n"},
        {"[core]\n\tprompt = one\n\tprompt = two\n", "core.prompt", "x", 5,
         "[core]\n\tprompt = one\n\tprompt = two\n"},
        {"[core]\n\tprompt = x\n[other]\n\tc = 3\n", "core.prompt", nullptr, 0,
         "[other]\n\tc = 3\n"},
        {"[core]\n# why\n\tprompt = x\n", "core.prompt", nullptr, 0, "[core]\n# why\n"},
        {"[core]\n\ta = 1\n\tprompt = x\n", "core.prompt", nullptr, 0, "[core]\n\ta = 1\n"},
        {"[core]\n\ta = 1\n", "core.prompt", nullptr, 5, "[core]\n\ta = 1\n"},
        {nullptr, "core.prompt", nullptr, 5, nullptr},
        {"[core]\n\tprompt = x\n!!bad\n\tother = y\n", "core.prompt", "z", 0,
         "[core]\n\tprompt = z\n!!bad\n\tother = y\n"},
        {"[core]\r\n\tprompt = x\r\n", "core.prompt", "y", 0, "[core]\r\n\tprompt = y\n"},
        {"[Core]\n\tPrompt = x\n", "core.prompt", "y", 0, "[Core]\n\tprompt = y\n"},
        {nullptr, "sec.Sub \"q\".Key", "v", 0, "[sec \"Sub \\\"q\\\"\"]\n\tKey = v\n"},
        {"[sec \"sub\"]\n\tk = 1\n", "sec.Sub.k", "2", 0,
         "[sec \"sub\"]\n\tk = 1\n[sec \"Sub\"]\n\tk = 2\n"},
        {nullptr, "prompt", "x", 2, nullptr},
        {nullptr, ".prompt", "x", 2, nullptr},
        {nullptr, "core.", "x", 2, nullptr},
        {nullptr, "core.1x", "x", 1, nullptr},
        {nullptr, "co re.x", "x", 1, nullptr},
    };
    for (auto &c : cases) {
        // Without this, a case that expects no file would find the one left by the case before.
        // Removing a file that does not exist is no error.
        std::filesystem::remove(file());
        if (c.before)
            put(c.before);
        EXPECT_EQ(fs_config_set(c.key, c.value), c.result)
            << c.key << " in " << (c.before ? c.before : "(none)");
        if (c.after)
            EXPECT_EQ(contents(), c.after) << (c.before ? c.before : "(none)");
        else
            EXPECT_FALSE(std::filesystem::exists(file()));
        // Checked after refused changes as well: a lock left behind would make the next set fail
        // with EEXIST.
        EXPECT_FALSE(std::filesystem::exists(vault_dir() / "config.lock"));
    }
}

TEST_F(Config, ValuesRoundTrip) {
    // Each value contains something that needs quotes, an escape or bytes beyond ASCII, so writing
    // and reading have to agree on all of these forms.
    for (const char *v : {" lead", "trail ", "a # b", "semi;colon", "tab\tnew\nline", "q\"b\\s",
                          "\xE4\xB8\xAD\xE6\x96\x87"}) {
        ASSERT_EQ(fs_config_set("core.prompt", v), 0) << v;
        EXPECT_EQ(get("core.prompt"), std::string(v));
    }
}

TEST_F(Config, LockFileProtocol) {
    put("[core]\n\tprompt = x\n");
    // An existing lock file, even an empty one, stands for another writer: the set fails at once
    // and the configuration stays untouched.
    test::write_host_file(vault_dir() / "config.lock", std::string());
    EXPECT_EQ(fs_config_set("core.prompt", "y"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(contents(), "[core]\n\tprompt = x\n");
    std::filesystem::remove(vault_dir() / "config.lock");

    // The old file's permission bits carry over to the new one.
    std::filesystem::permissions(file(), std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    ASSERT_EQ(fs_config_set("core.prompt", "y"), 0);
    EXPECT_EQ(std::filesystem::status(file()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);

    // An unreadable old file is result 3 and leaves no lock behind.
    std::filesystem::remove(file());
    // A directory in the file's place cannot be read by any user, whereas permission bits would
    // not stop a test run as root.
    std::filesystem::create_directory(file());
    EXPECT_EQ(fs_config_set("core.prompt", "z"), 3);
    EXPECT_FALSE(std::filesystem::exists(vault_dir() / "config.lock"));
}

} // namespace
