// Byte strings, path cleaning and resolution, and the pure Windows rules of
// the host layer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fs/host.h"
#include "fs/host_win.h"
#include "fs/strbuf.h"
#include "vault_fixture.h"

namespace {

TEST(Strbuf, GrowthRule) {
    strbuf_holder sb;
    EXPECT_EQ(sb->buf, strbuf_slopbuf);
    strbuf_append_char(sb.get(), 'x');
    EXPECT_EQ(sb->alloc, 24u); // (0 + 16) * 3 / 2
    // The argument counts bytes beyond len, so with one byte held this asks for 29 more, 30 in
    // all.
    strbuf_reserve(sb.get(), 30 - sb->len);
    EXPECT_EQ(sb->alloc, 60u); // holding 30 bytes: (24 + 16) * 3 / 2
    strbuf_holder big;
    strbuf_append_char(big.get(), 'x');
    strbuf_reserve(big.get(), 100 - 1);
    EXPECT_EQ(big->alloc, 101u); // the grown size is below what is needed
    EXPECT_EQ(big->buf[big->len], '\0');
}

TEST(Strbuf, EmptySharesOneByteAndTakeAllocates) {
    strbuf sb;
    strbuf_init(&sb, 0);
    EXPECT_EQ(sb.buf, strbuf_slopbuf);
    EXPECT_STREQ(sb.buf, "");
    // The caller frees what strbuf_take returns, so even an empty buffer has to hand out heap
    // memory: free on the shared byte would be undefined.
    char *taken = strbuf_take(&sb);
    EXPECT_NE(taken, strbuf_slopbuf);
    EXPECT_STREQ(taken, "");
    free(taken);
    EXPECT_EQ(sb.buf, strbuf_slopbuf);
    EXPECT_EQ(strbuf_slopbuf[0], '\0');
}

TEST(Strbuf, EditingKeepsTerminator) {
    strbuf_holder sb;
    strbuf_append_format(sb.get(), "%s %d", "blob", 1024);
    EXPECT_STREQ(sb->buf, "blob 1024");
    std::string longer(200, 'y');
    strbuf_append_format(sb.get(), "%s", longer.c_str()); // needs a second pass
    EXPECT_EQ(sb->len, 9 + 200u);
    // The splice swaps "blob" for "TREE"; the removal then drops " 1024" (5 bytes) and the 200
    // letters, leaving 4 bytes.
    strbuf_splice(sb.get(), 0, 4, "TREE", 4);
    strbuf_remove(sb.get(), 4, 5 + 200);
    strbuf_tolower(sb.get());
    EXPECT_STREQ(sb->buf, "tree");
    // The length is explicit, so the embedded NUL counts as content: 4 + 2 = 6 bytes, with the
    // terminator after them at index 6.
    strbuf_append(sb.get(), "\0z", 2);
    EXPECT_EQ(sb->len, 6u);
    EXPECT_EQ(sb->buf[6], '\0');
}

TEST(NormalizePath, Cases) {
    struct {
        const char *in;
        const char *out; // nullptr: fails and leaves the path unchanged
    } cases[] = {
        {"a\\b//./c/../d", "a/b/d"},
        {"a/b/", "a/b/"},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"a/..", ""},
        {"./a/./", "a/"},
        {"/a//b", "/a/b"},
        {"C:\\x\\..\\y", "C:/y"},
        {"//server/share/dir/../f", "//server/share/f"},
        {"", ""},
    };
    // A ".." may cancel only a component before it: "a/.." succeeds with an empty result, while
    // "a/../../x" climbs above the start and fails. The message names the row that broke.
    for (auto &c : cases) {
        strbuf_holder sb;
        strbuf_append_str(sb.get(), c.in);
        int r = normalize_path(sb.get());
        if (c.out) {
            EXPECT_EQ(r, 0) << c.in;
            EXPECT_STREQ(sb->buf, c.out) << c.in;
        } else {
            EXPECT_EQ(r, -1) << c.in;
            EXPECT_STREQ(sb->buf, c.in);
        }
    }
}

TEST(ResolveRealPath, LinksAndMissingLastComponent) {
    test::temp_dir d;
    // The temporary folder may itself lie behind a link; without canonical the expected paths
    // would then differ from the resolved ones.
    auto base = std::filesystem::canonical(d.path);
    std::filesystem::create_directory(base / "real");
    std::filesystem::create_directory_symlink("real", base / "rel");
    std::filesystem::create_directory_symlink(base / "real", base / "abs");
    strbuf_holder out;

    ASSERT_EQ(resolve_real_path(out.get(), (base / "rel/./missing").c_str()), 0);
    EXPECT_EQ(std::string(out->buf), (base / "real/missing").string());
    // out still holds the previous result, so the exact match also shows that a call replaces the
    // content instead of appending.
    ASSERT_EQ(resolve_real_path(out.get(), (base / "abs/../real").c_str()), 0);
    EXPECT_EQ(std::string(out->buf), (base / "real").string());
    EXPECT_EQ(resolve_real_path(out.get(), (base / "missing/x").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);

    // A chain of 33 links resolves; 34 fail with ELOOP.
    std::filesystem::create_directory_symlink("real", base / "l0");
    for (int i = 1; i <= 33; i++)
        std::filesystem::create_directory_symlink("l" + std::to_string(i - 1),
                                                  base / ("l" + std::to_string(i)));
    // Following lN crosses N + 1 links, since l0 is a link as well: 33 for l32 and 34 for l33.
    EXPECT_EQ(resolve_real_path(out.get(), (base / "l32").c_str()), 0);
    EXPECT_EQ(std::string(out->buf), (base / "real").string());
    EXPECT_EQ(resolve_real_path(out.get(), (base / "l33").c_str()), -1);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(out->len, 0u);
}

TEST(ResolveRealPath, RelativeStartsAtCurrentDirectory) {
    test::temp_dir d;
    auto base = std::filesystem::canonical(d.path);
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(base);
    strbuf_holder out;
    int r = resolve_real_path(out.get(), ".CorvaneVaultline");
    // The current directory belongs to the whole process, so it is put back before ASSERT_EQ,
    // which leaves the test at once on failure.
    std::filesystem::current_path(old);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(std::string(out->buf), (base / ".CorvaneVaultline").string());
}

TEST(WriteAll, ZeroByteWriteIsNoSpace) {
    host_ops saved = host;
    host.write = [](int, const void *, size_t) -> ssize_t { return 0; };
    EXPECT_EQ(write_all(1, "x", 1), -1);
    EXPECT_EQ(errno, ENOSPC);
    host.write = [](int, const void *, size_t n) -> ssize_t {
        // The first call takes one byte of three and the next one the rest, so write_all has to go
        // on after a short count.
        static int calls = 0;
        return ++calls == 1 ? 1 : static_cast<ssize_t>(n); // a short first write
    };
    EXPECT_EQ(write_all(1, "xyz", 3), 0);
    host = saved;
}

TEST(WindowsHostRules, PathConversion) {
    std::u16string out;
    int err = 0;
    // 0x85 is not valid UTF-8 here and becomes its two hex digits, whereas the 0xFF in the next
    // input becomes the single unit 0x00FF.
    ASSERT_EQ(win_utf8_to_utf16("a\x85z", &out, &err), 0);
    EXPECT_EQ(out, u"a85z");
    ASSERT_EQ(win_utf8_to_utf16("\xC3\xA4\xE4\xB8\xAD\xF0\x9F\x98\x80\xFF", &out, &err), 0);
    EXPECT_EQ(out, std::u16string(u"\u00e4\u4e2d\U0001F600") + char16_t(0xFF));
    // 259 units and a terminator fill MAX_PATH (260), so 260 characters are one too many.
    EXPECT_EQ(win_utf8_to_utf16(std::string(259, 'x').c_str(), &out, &err), 0);
    EXPECT_EQ(win_utf8_to_utf16(std::string(260, 'x').c_str(), &out, &err), -1);
    EXPECT_EQ(err, win_errno::ENAMETOOLONG_);
}

TEST(WindowsHostRules, HiddenNamesTimesAndErrors) {
    EXPECT_TRUE(win_is_hidden_name("E:/.CorvaneVaultline"));
    EXPECT_FALSE(win_is_hidden_name("E:/.CorvaneVaultline/index"));
    int64_t sec;
    long nsec;
    // Ticks are 100 ns long: the large constant lands on second 0 of Unix time, 5 * 10000000 ticks
    // add 5 s and 3 ticks add 300 ns.
    win_filetime_to_unix(116444736000000000ULL + 10000000ULL * 5 + 3, &sec, &nsec);
    EXPECT_EQ(sec, 5);
    EXPECT_EQ(nsec, 300);
    // The errors are plain Windows C runtime numbers, not this host's errno macros: 206 gives 38,
    // while ENAMETOOLONG is 36 on Linux.
    struct {
        unsigned long code;
        int err;
    } table[] = {{2, 2},    {5, 13},   {32, 13}, {1328, 13}, {145, 41},   {112, 28},
                 {183, 17}, {206, 38}, {19, 30}, {86, 1},    {12345, 40}, {0, 40}};
    for (auto &t : table)
        EXPECT_EQ(win_errno_from_win32(t.code), t.err) << t.code;
}

} // namespace
