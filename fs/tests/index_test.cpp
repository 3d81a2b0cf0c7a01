// Folder indexes: the byte layout against an encoder written from the layout
// table, verification, sort order, the path walk and interrupted writes.
#include <gtest/gtest.h>

#include <cstring>

#include "fault_host.h"
#include "fs/index.h"
#include "fs/vault.h"
#include "vault_fixture.h"

namespace {

using test::VaultTest;

// Builds the expected bytes of an index independently of the core and compares them with what the
// core writes, or plants them for the core to read. The root file is decrypted and encrypted with
// the key derived from the test password, so planted bytes take effect only at a later login.
// Further tests cover the ordering of names, the names of chunk entries and path lookup. The last
// groups make host calls fail one at a time, leave partial temporary files behind, and check the
// name rules.
struct plain_entry {
    std::string name;
    uint64_t size = 0;
    int64_t time = 0;
    // The id is 20 consecutive byte values starting here, wrapping after 255.
    uint8_t id_byte = 0;
    uint16_t mode = 0;
};

// Little-endian: put(v, 0x8002, 2) appends 02 and then 80.
void put(std::vector<uint8_t> &v, uint64_t x, int n) {
    for (int i = 0; i < n; i++)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// The plain index, byte by byte from the layout table.
std::vector<uint8_t> encode(const std::vector<plain_entry> &entries, bool root, uint32_t version,
                            const uint8_t master[20]) {
    std::vector<uint8_t> v = {'D', 'I', 'R', 'C'};
    put(v, version, 4);
    put(v, entries.size(), 4);
    for (auto &e : entries) {
        put(v, e.size, 8);
        put(v, static_cast<uint64_t>(e.time), 8);
        for (int i = 0; i < 20; i++)
            v.push_back(static_cast<uint8_t>(e.id_byte + i));
        // Mode bits and name length share 16 bits, so mode must leave the length's bits clear:
        // 0x8000 with a 2-byte name gives 0x8002.
        put(v, e.mode | e.name.size(), 2);
        v.insert(v.end(), e.name.begin(), e.name.end());
        // An entry is 38 fixed bytes, the name and 1 to 8 zeros, up to a multiple of 8. A 1-byte
        // name gives 47 / 8 * 8 = 40 with one zero; a 2-byte name gives 48 with eight.
        size_t total = (e.name.size() + 46) / 8 * 8;
        v.resize(v.size() + total - 38 - e.name.size(), 0);
    }
    // The tail is 40 bytes in the root and 20 elsewhere, so stopping at 8 or 12 modulo 16 makes
    // the whole a multiple of 16. An empty root is 24 + 40 = 64 bytes, another empty index 12 + 20
    // = 32.
    while (v.size() % 16 != (root ? 8u : 12u))
        v.push_back(0);
    if (root)
        v.insert(v.end(), master, master + 20);
    // The checksum covers everything before it, including the padding and the root's master key.
    auto sum = test::sha1_of(v.data(), v.size());
    v.insert(v.end(), sum.begin(), sum.end());
    return v;
}

class IndexFormat : public VaultTest {
  protected:
    std::vector<uint8_t> read_root_plain() {
        uint8_t key[32], iv[16];
        test::login_key("secret-pass", key, iv);
        return test::aes_decrypt(test::read_host_file(vault_dir() / "index"), key, iv);
    }
    // Replaces the file behind the core's back: a test must log in again before the core sees the
    // new bytes.
    void write_root_plain(const std::vector<uint8_t> &plain) {
        uint8_t key[32], iv[16];
        test::login_key("secret-pass", key, iv);
        test::write_host_file(vault_dir() / "index", test::aes_encrypt(plain, key, iv));
    }
};

TEST_F(IndexFormat, EmptyIndexesHaveTheirMinimumSize) {
    EXPECT_EQ(std::filesystem::file_size(vault_dir() / "index"), 64u);
    EXPECT_EQ(read_root_plain(), encode({}, true, 0, vault.master));
    ASSERT_EQ(fs_mkdir("empty"), 0);
    EXPECT_EQ(count_objects(), 1);
    for (auto &e : std::filesystem::recursive_directory_iterator(vault_dir())) {
        // Files directly in the vault folder, such as the root index, are skipped, which leaves
        // the object holding the new folder's index.
        if (e.is_regular_file() && e.path().parent_path() != vault_dir()) {
            EXPECT_EQ(e.file_size(), 32u);
        }
    }
}

TEST_F(IndexFormat, WrittenBytesFollowTheLayout) {
    // Names of 1, 2 and 10 bytes take 40, 48 and 56 bytes; a 4095-byte cap.
    std::vector<plain_entry> entries = {
        {"a", 7, 1700000000, 1, 0},
        {"bc", 0, -5, 2, 0x8000},
        {"dir-name0/", 0, 42, 3, 0},
    };
    dir_index idx;
    // The index is built in memory without loading the old one; this path makes index_release
    // write it over the root index.
    idx.file_path = vault_root_index_path();
    for (auto &e : entries) {
        uint8_t id[20];
        for (int i = 0; i < 20; i++)
            id[i] = static_cast<uint8_t>(e.id_byte + i);
        index_add(&idx, make_entry(&idx, e.name, e.size, e.time, id, e.mode));
    }
    ASSERT_EQ(index_release(&idx), 0);
    auto plain = read_root_plain();
    EXPECT_EQ(plain, encode(entries, true, 0, vault.master));
    // Header and entries make 156 bytes, 12 zeros bring them to 168, which is 8 modulo 16, and the
    // 40-byte tail gives 208.
    EXPECT_EQ(plain.size(), 12u + 40 + 48 + 56 + 12 + 40);

    // A large index (its checksum is computed beside the encryption).
    std::vector<plain_entry> many;
    for (int i = 0; i < 5000; i++) {
        char name[40];
        // The zero-padded number makes name order equal numeric order, so the encoder's list needs
        // no sorting.
        snprintf(name, sizeof name, "file-%05d-with-a-longer-name.txt", i);
        many.push_back({name, uint64_t(i) * 3, 1700000000 + i, uint8_t(i), 0});
    }
    dir_index big;
    big.file_path = vault_root_index_path();
    for (auto &e : many) {
        uint8_t id[20];
        for (int i = 0; i < 20; i++)
            id[i] = static_cast<uint8_t>(e.id_byte + i);
        index_add(&big, make_entry(&big, e.name, e.size, e.time, id, e.mode));
    }
    ASSERT_EQ(index_release(&big), 0);
    plain = read_root_plain();
    // A 33-byte name takes 72 bytes, so 5000 entries come to about 360000 bytes, above the 262144
    // tested here.
    EXPECT_GT(plain.size(), 256u << 10);
    EXPECT_TRUE(plain == encode(many, true, 0, vault.master));
}

TEST_F(IndexFormat, ForeignIndexLoadsAndKeepsVersionAndModeBits) {
    std::vector<plain_entry> entries = {{"Zeta.txt", 3, 10, 9, 0x4000}, {"alpha/", 0, 11, 5, 0}};
    // Stored out of order by name case: sorted as "alpha/" < "Zeta.txt".
    std::swap(entries[0], entries[1]);
    write_root_plain(encode(entries, true, 1, vault.master));
    remount("secret-pass");
    dir_index idx;
    ASSERT_EQ(index_load_root(&idx), 2);
    EXPECT_EQ(idx.version, 1u);
    EXPECT_EQ(idx.entries[1]->mode, 0x4000u);
    EXPECT_EQ(idx.entries[1]->size, 3u);
    EXPECT_EQ(idx.entries[0]->time, 11);
    // No entry is altered; setting the flag forces a rewrite, which has to reproduce the planted
    // bytes, version 1 and mode 0x4000 included.
    idx.changed = INDEX_REPLACED;
    ASSERT_EQ(index_release(&idx), 0);
    EXPECT_EQ(read_root_plain(), encode(entries, true, 1, vault.master));
}

TEST_F(IndexFormat, RootMasterKeyIsTakenByLoginNotByParsing) {
    // A vault whose password changed: the master key material in the root
    // index is no longer the digest of the password.
    uint8_t master[20];
    for (int i = 0; i < 20; i++)
        master[i] = static_cast<uint8_t>(0xA0 + i);
    auto plain = encode({{"a.txt", 1, 2, 3, 0}}, true, 0, master);
    // The file is still encrypted under the login key, so the old password opens it; only the
    // master key inside differs.
    write_root_plain(plain);
    ASSERT_EQ(fs_umount(), 0);
    ASSERT_EQ(fs_mount(drive.str().c_str()), 0);

    dir_index parsed;
    // Parsing happens while mounted but not logged in, so master_loaded could become true only
    // through the parser itself.
    ASSERT_EQ(index_parse_plain(&parsed, plain.data(), plain.size()), 1);
    EXPECT_EQ(0, memcmp(parsed.master, master, 20));
    EXPECT_FALSE(vault.master_loaded) << "parsing took the module's keys";

    ASSERT_EQ(fs_login("secret-pass"), 1);
    EXPECT_TRUE(vault.master_loaded);
    EXPECT_EQ(0, memcmp(vault.master, master, 20));
}

TEST_F(IndexFormat, DamagedIndexesFailCleanly) {
    auto good = read_root_plain();
    auto file = test::read_host_file(vault_dir() / "index");
    // The damage is applied to the encrypted file. 16 bytes give EBADF, whereas the other cases
    // report EACCES, the same error as a wrong password.
    struct {
        const char *what;
        std::vector<uint8_t> bytes;
        int err;
    } cases[] = {
        {"last byte flipped",
         [&] {
             auto f = file;
             f.back() ^= 1;
             return f;
         }(),
         EACCES},
        {"truncated to 16", std::vector<uint8_t>(file.begin(), file.begin() + 16), EBADF},
        {"truncated to 48", std::vector<uint8_t>(file.begin(), file.begin() + 48), EACCES},
        {"not a multiple of 16",
         [&] {
             auto f = file;
             f.push_back(0);
             return f;
         }(),
         EACCES},
    };
    for (auto &c : cases) {
        test::write_host_file(vault_dir() / "index", c.bytes);
        // Mounting afresh keeps state from the previous case out of this login.
        ASSERT_EQ(fs_umount(), 0);
        ASSERT_EQ(fs_mount(drive.str().c_str()), 0);
        EXPECT_EQ(fs_login("secret-pass"), -1) << c.what;
        EXPECT_EQ(errno, c.err) << c.what;
    }
    // A checksum-valid index whose entry count runs past its end.
    auto lying = encode({}, true, 0, vault.master);
    // Byte 8 is the low byte of the entry count, after the 4-byte tag and 4-byte version. The
    // index now claims 200 entries but has only 12 bytes of padding before its tail.
    lying[8] = 200;
    // The checksum is computed again so that the login fails on the count and not on a mismatch.
    auto sum = test::sha1_of(lying.data(), lying.size() - 20);
    std::copy(sum.begin(), sum.end(), lying.end() - 20);
    write_root_plain(lying);
    EXPECT_EQ(fs_login("secret-pass"), -1);
    EXPECT_EQ(errno, EACCES);
    // With the original bytes back, login returns 0 for an empty root, which shows that the
    // failures came from the planted files.
    write_root_plain(good);
    EXPECT_EQ(fs_login("secret-pass"), 0);
}

// The order follows byte values: '.' is 0x2E, '/' is 0x2F and '?' is 0x3F, so "docs.txt" sorts
// before "docs/" and that before "docs?1".
TEST(IndexOrder, CaseInsensitiveWithPrefixFirst) {
    EXPECT_LT(name_compare("docs.txt", "docs/"), 0);
    EXPECT_LT(name_compare("docs/", "docs?1"), 0);
    EXPECT_EQ(name_compare("Docs.TXT", "docs.txt"), 0);
    EXPECT_LT(name_compare("doc", "docs"), 0);
    EXPECT_LT(name_compare("Z", "\xC3\x84"), 0); // bytes above 0x7F compare as they are

    dir_index idx;
    uint8_t id[20] = {};
    for (const char *n : {"b", "docs?1", "docs/", "a.txt", "docs.txt"})
        index_add(&idx, make_entry(&idx, n, 0, 0, id));
    std::vector<std::string> names;
    for (auto *e : idx.entries)
        names.emplace_back(e->name_view());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b", "docs.txt", "docs/", "docs?1"}));
    // Equal apart from case, so it replaces "a.txt": the count stays 5 and the new spelling is
    // kept.
    index_add(&idx, make_entry(&idx, "A.TXT", 9, 0, id));
    EXPECT_EQ(idx.entries.size(), 5u);
    EXPECT_EQ(idx.entries[0]->name_view(), "A.TXT");
    EXPECT_EQ(idx.changed, unsigned(INDEX_ADDED | INDEX_REPLACED));
    // An absent name returns minus its insert position minus one, so position 0 gives -1 and
    // cannot be mistaken for a found entry.
    EXPECT_EQ(index_search(&idx, "c"), -3); // absent, insert at 2
}

TEST(ChunkEntryNames, BuiltParsedAndHidden) {
    EXPECT_EQ(chunk_entry_name("big.iso", 0), "big.iso");
    EXPECT_EQ(chunk_entry_name("big.iso", 12), "big.iso?12");
    // The last '?' separates file and number, so "a?b?5" belongs to "a?b". Zero is refused because
    // chunk 0 goes by the plain file name; file and k are unused in the rows that are not chunks.
    struct {
        const char *name;
        bool is_chunk;
        const char *file;
        uint64_t k;
    } cases[] = {
        {"big.iso?1", true, "big.iso", 1},
        {"a?b?18446744073709551615", true, "a?b", UINT64_MAX},
        {"big.iso", false, "", 0},
        {"big.iso?", false, "", 0},
        {"big.iso?0", false, "", 0},
        {"big.iso?1x", false, "", 0},
        {"big.iso?-1", false, "", 0},
        {"big.iso?18446744073709551616", false, "", 0}, // beyond 64 bits
    };
    for (auto &c : cases) {
        std::string_view file = "unset";
        uint64_t k = 77;
        EXPECT_EQ(parse_chunk_entry_name(c.name, &file, &k), c.is_chunk) << c.name;
        if (c.is_chunk) {
            EXPECT_EQ(file, c.file) << c.name;
            EXPECT_EQ(k, c.k) << c.name;
            // Building the name again from the parsed parts must give the same string.
            EXPECT_EQ(chunk_entry_name(file, k), c.name);
        }
    }
    EXPECT_FALSE(is_hidden_entry_name("big.iso"));
    EXPECT_FALSE(is_hidden_entry_name("docs/"));
    EXPECT_TRUE(is_hidden_entry_name("big.iso?1"));
    EXPECT_TRUE(is_hidden_entry_name("what?.txt")); // not a chunk entry, still never listed
}

class Lookup : public VaultTest {};

TEST_F(Lookup, Cases) {
    ASSERT_EQ(fs_mkdir("docs"), 0);
    ASSERT_EQ(fs_mkdir("docs/deep"), 0);
    test::write_vault_file("docs.txt", "x");
    test::write_vault_file("a.txt", "abc");
    test::write_vault_file("only.txt", "y");
    // Results are 0 for the root, 1 for a file, 2 for a folder and -1 for none. A trailing '/'
    // demands a folder, so "a.txt/" fails; "only" shows that a prefix of "only.txt" is no match.
    struct {
        const char *path;
        int result;
    } cases[] = {
        {"", 0},          {"docs", 2},        {"DOCS/", 2},      {"docs.txt", 1},
        {"a.txt", 1},     {"a.txt/", -1},     {"a.txt/x", -1},   {"only", -1},
        {"docs/deep", 2}, {"docs//deep/", 2}, {"docs/none", -1}, {"missing/x", -1},
    };
    for (auto &c : cases) {
        dir_index idx;
        // The preset 99 shows that the 3 checked below was really stored by the lookup.
        uint64_t size = 99;
        int r = lookup_path(&idx, c.path, nullptr, &size);
        EXPECT_EQ(r, c.result) << c.path;
        if (r < 0) {
            // Using a file as a folder, as in "a.txt/x", also gives ENOENT.
            EXPECT_EQ(errno, ENOENT) << c.path;
        }
        if (std::string(c.path) == "a.txt") {
            EXPECT_EQ(size, 3u);
        }
    }
    dir_index idx;
    ASSERT_EQ(lookup_path(&idx, "docs/deep/", nullptr, nullptr), 2);
    EXPECT_EQ(idx.dir_path, "docs/deep") << "a trailing separator descends";
}

class InterruptedIndexWrite : public VaultTest {};

TEST_F(InterruptedIndexWrite, EveryFailurePointKeepsOneCompleteIndex) {
    test::write_vault_file("keep.txt", "kept");
    const std::vector<std::string> before = {"keep.txt"}, after = {"keep.txt", "newdir/"};
    long points = 0;
    // Round n makes one host call fail, a later one each time, until fs_mkdir finishes before the
    // fault is reached.
    for (long n = 0;; n++) {
        int r;
        bool fired;
        {
            test::fault_injector fault(test::CALL_ALL, n, EIO);
            r = fs_mkdir("newdir");
            // Read inside the block, since the injector ends with it; the checks afterwards have
            // to run without faults.
            fired = fault.fired();
        }
        if (!fired) {
            EXPECT_EQ(r, 0);
            break;
        }
        points++;
        // Saved at once, because the remount below may change errno.
        int err = errno;
        remount("secret-pass");
        auto names = test::list_names("");
        if (r == 0) {
            // A failure that did not matter (closing a file only read).
            EXPECT_EQ(names, after) << "call " << n;
        } else {
            EXPECT_EQ(err, EIO) << "call " << n;
            // Only a failure after the new index replaced the old one (flushing
            // the folder) may leave the change in place.
            EXPECT_TRUE(names == before || names == after) << "call " << n;
        }
        EXPECT_EQ(test::read_vault_file("keep.txt"), "kept");
        // The folder is removed again so that the next round starts from the same state.
        if (names == after) {
            ASSERT_EQ(fs_rmdir("newdir"), 0);
        }
    }
    // Guards against a loop that ends early because the injector hardly fired.
    EXPECT_GT(points, 5);
    // The round without a fault ended the loop before any removal, so newdir is still there.
    EXPECT_EQ(test::list_names(""), after);
}

TEST_F(InterruptedIndexWrite, TruncatedTemporaryFileIsIgnoredAndReplaced) {
    test::write_vault_file("keep.txt", "kept");
    auto old_index = test::read_host_file(vault_dir() / "index");
    ASSERT_EQ(fs_mkdir("next"), 0);
    auto new_index = test::read_host_file(vault_dir() / "index");
    // A crash while writing the temporary copy: the live index is the old one.
    for (size_t cut = 0; cut <= new_index.size(); cut += 8) {
        // The old index is restored in each round, beside a copy of the new one cut at a multiple
        // of 8. The last cut is the full length: even a complete temporary file does not count
        // until it replaces the index.
        test::write_host_file(vault_dir() / "index", old_index);
        test::write_host_file(vault_dir() / "index.tmp",
                              std::vector<uint8_t>(new_index.begin(), new_index.begin() + cut));
        remount("secret-pass");
        EXPECT_EQ(test::list_names(""), (std::vector<std::string>{"keep.txt"})) << cut;
    }
    // The next index write must succeed despite the leftover file and leave none behind.
    test::write_vault_file("more.txt", "m");
    EXPECT_FALSE(std::filesystem::exists(vault_dir() / "index.tmp"));
}

} // namespace

// The format's name rules, as every front end sees them (fs/fs_format.h).
TEST(FormatNames, CompareFoldsOnlyAsciiLetters) {
    // Letters fold to lower case: "Z" becomes 0x7A and sorts after "_" at 0x5F, while "[" at 0x5B
    // sorts before "a" at 0x61.
    struct {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0}, {"a", "b", -1}, {"B", "a", 1}, {"ab", "abc", -1},
        {"Ä", "ä", -1},    {"[", "a", -1}, // not folded: bytes; "[" sorts before the folded letters
        {"Z", "_", 1},     {"", "", 0},    {"", "a", -1},
    };
    for (const auto &c : cases) {
        int r = fs_name_compare(c.a, strlen(c.a), c.b, strlen(c.b));
        // Only the sign of the result matters, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_TRUE(fs_names_equal("Case.TXT", "case.txt"));
    EXPECT_FALSE(fs_names_equal("case.txt", "case.txt "));
}

// Two names have one key exactly when the format takes them for one
// another: ASCII, non-ASCII letters (never folded), bytes that are not UTF-8.
TEST(FormatNames, TheKeyIsEqualExactlyWhenTheNamesAre) {
    const std::string names[] = {"abc",      "ABC",      "aBc",        "Straße",     "STRASSE",
                                 "\xC3\x84", "\xC3\xA4", "caf\xE9",    "CAF\xE9",    "caf\xC9",
                                 "\xC9",     "\xE9",     "Report.TXT", "report.txt", ""};
    // All 225 ordered pairs are compared, including each name with itself, so a key that merges or
    // splits names wrongly shows up in either direction.
    for (const std::string &a : names)
        for (const std::string &b : names)
            EXPECT_EQ(fs_name_key(a) == fs_name_key(b), fs_names_equal(a, b))
                << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
    // Only ASCII letters change; the byte C9 and the separator stay as they are.
    EXPECT_EQ(fs_name_key("Docs/Caf\xC9.TXT"), "docs/caf\xC9.txt");
}

TEST(FormatNames, WhatAVaultFolderCannotHold) {
    // A non-null result means the name is refused. '?' is refused anywhere in the name, since
    // entries containing it are hidden from listings.
    for (const char *bad : {"", ".", "..", "a/b", "a\\b", "what?", "chunk?1"})
        EXPECT_NE(fs_name_unstorable(std::string_view(bad)), nullptr) << bad;
    // The explicit length keeps the zero byte in the name; as a C string it would end after "a".
    EXPECT_NE(fs_name_unstorable(std::string_view("a\0b", 3)), nullptr);
    for (const char *good : {"a", "...", ".hidden", "中文名.txt", "Ärger ü.txt", "a b"})
        EXPECT_EQ(fs_name_unstorable(std::string_view(good)), nullptr) << good;
}
