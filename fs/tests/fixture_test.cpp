// Vaults written by another implementation of the format: every file reads
// back exactly, and our changes keep what we do not understand.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "fs/index.h"
#include "fs/object.h"
#include "vault_fixture.h"

namespace {

// Loads a stored vault into a fresh folder, walks it through the core into a map of path to kind,
// size and SHA-256, and compares that with a map parsed from a tab-separated list. The second test
// edits the vault and the wanted map in step, then logs in again and compares once more. The last
// test goes the other way, from login key to root index to object key to file contents, without
// the core's decoder. Mounting has to come before login, and login before a vault is read.
struct expected_entry {
    bool folder = false;
    uint64_t size = 0;
    std::string sha256;
};

// A line holds path, kind and digest; kind is the word "folder" or the file's size in decimal. A
// list that cannot be opened gives an empty map, which expect_same then reports through its count.
std::map<std::string, expected_entry> read_expected(const std::string &name) {
    std::map<std::string, expected_entry> out;
    std::ifstream in(test::fixture_dir() + "/" + name + ".expected");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string path, kind, sha;
        std::getline(fields, path, '\t');
        std::getline(fields, kind, '\t');
        std::getline(fields, sha, '\t');
        expected_entry e;
        e.folder = kind == "folder";
        if (!e.folder) {
            // std::stoull throws on a field that does not start with a number, so a malformed or
            // blank line ends the test instead of counting as an empty file.
            e.size = std::stoull(kind);
            e.sha256 = sha;
        }
        out[path] = e;
    }
    return out;
}

// Every visible entry below folder, as "path" -> entry, read through the core.
void collect(const std::string &folder, std::map<std::string, expected_entry> *out) {
    for (const std::string &name : test::list_names(folder)) {
        bool is_folder = name.back() == '/';
        // In the root there is no leading separator: "" with "a.txt" gives "a.txt", while "Sub"
        // with "normal" gives "Sub/normal". The '/' that marks a folder is cut off, to match the
        // keys of the expected list.
        std::string path = (folder.empty() ? "" : folder + "/") +
                           (is_folder ? name.substr(0, name.size() - 1) : name);
        expected_entry e;
        e.folder = is_folder;
        if (is_folder) {
            collect(path, out);
        } else {
            std::string data = test::read_vault_file(path);
            e.size = data.size();
            e.sha256 = test::sha256_hex(data.data(), data.size());
        }
        (*out)[path] = e;
    }
}

void expect_same(const std::map<std::string, expected_entry> &want,
                 const std::map<std::string, expected_entry> &got) {
    for (auto &[path, e] : want) {
        auto it = got.find(path);
        // A fatal assertion in a helper returns from the helper alone; the calling test goes on.
        ASSERT_NE(it, got.end()) << path;
        EXPECT_EQ(it->second.folder, e.folder) << path;
        EXPECT_EQ(it->second.size, e.size) << path;
        EXPECT_EQ(it->second.sha256, e.sha256) << path;
    }
    // Every wanted path was found above, so equal counts also rule out extra entries.
    EXPECT_EQ(got.size(), want.size());
}

class Fixture : public ::testing::Test {
  protected:
    test::temp_dir drive;
    // The fixture has to be copied before the mount, and entries is the count that a successful
    // fs_login returns.
    void open(const char *name, const char *password, int entries) {
        test::copy_fixture(name, drive.path);
        ASSERT_EQ(fs_mount(drive.str().c_str()), 0);
        ASSERT_EQ(fs_login(password), entries);
    }
    // The result is not checked, so a test that stopped before mounting adds no second failure
    // here.
    void TearDown() override { fs_umount(); }
};

TEST_F(Fixture, BasicVaultReadsBackExactly) {
    open("vault-basic", "correct horse", 5);
    std::map<std::string, expected_entry> got;
    collect("", &got);
    expect_same(read_expected("vault-basic"), got);
    char *hint = fs_get_prompt();
    ASSERT_NE(hint, nullptr);
    EXPECT_STREQ(hint, "battery");
    free(hint);
    // Only the case of the first letter differs: passwords are case-sensitive, though entry names
    // are not.
    EXPECT_EQ(fs_login("Correct horse"), -1);
    EXPECT_EQ(errno, EACCES);
}

TEST_F(Fixture, ChangesKeepEverythingElse) {
    open("vault-quirks", "Another-Pass-2", 3);
    auto want = read_expected("vault-quirks");
    std::map<std::string, expected_entry> got;
    collect("", &got);
    expect_same(want, got);
    EXPECT_EQ(fs_get_prompt(), nullptr);
    // This name is absent from listings but can still be read by its path. The contents are kept
    // to compare after the folder's index has been rewritten.
    const std::string odd = test::read_vault_file("Sub/what?.txt");
    EXPECT_EQ(odd.size(), 4u);

    // Add, rename and delete inside the version-1 folder and beside it.
    test::write_vault_file("Sub/added.txt", "added");
    ASSERT_EQ(fs_rename("a.txt", "Sub/a-moved.txt"), 0);
    ASSERT_EQ(fs_unlink("b.txt"), 0);
    ASSERT_EQ(fs_mkdir("New"), 0);
    // The old entry must be copied before it is erased; a move changes neither size nor digest.
    want["Sub/a-moved.txt"] = want["a.txt"];
    want.erase("a.txt");
    want.erase("b.txt");
    std::string added = "added";
    want["Sub/added.txt"] = {false, 5, test::sha256_hex(added.data(), added.size())};
    want["New"] = {true, 0, ""};

    ASSERT_EQ(fs_umount(), 0);
    ASSERT_EQ(fs_mount(drive.str().c_str()), 0);
    // Three root entries, less a.txt and b.txt, plus New, leave 2.
    ASSERT_EQ(fs_login("Another-Pass-2"), 2);
    got.clear();
    collect("", &got);
    expect_same(want, got);

    // The rewritten folder index keeps its version and the entry's mode bits;
    // the file with '?' in its own name is still stored, still hidden.
    dir_index idx;
    // The trailing '/' makes the lookup load the index of Sub itself.
    ASSERT_EQ(lookup_path(&idx, "Sub/", nullptr, nullptr), 2);
    EXPECT_EQ(idx.version, 1u);
    size_t pos;
    ASSERT_EQ(index_find(&idx, "normal", false, &pos), 1);
    EXPECT_EQ(idx.entries[pos]->mode, 0x8000u);
    ASSERT_EQ(index_find(&idx, "what?.txt", false, &pos), 1);
    EXPECT_EQ(test::read_vault_file("Sub/what?.txt"), odd);
}

TEST_F(Fixture, OurVaultDecodesWithPlainLibraries) {
    // The other direction: what we write follows the format, checked with
    // a decoder built in the test from OpenSSL and zlib alone.
    ASSERT_EQ(fs_mount(drive.str().c_str()), ENOENT);
    // fs_mkfs takes no path: it uses the drive given to fs_mount, although that call returned
    // ENOENT. The new vault is already unlocked, as the write below needs no login.
    ASSERT_EQ(fs_mkfs("pass-phrase", nullptr), 0);
    test::write_vault_file("Doc.txt", "plain words");
    uint8_t key[32], iv[16];
    test::login_key("pass-phrase", key, iv);
    auto root =
        test::aes_decrypt(test::read_host_file(drive.path / ".CorvaneVaultline/index"), key, iv);
    // Header 12, entry (7 + 46) / 8 * 8 = 48, zeros 12 to reach 72, then 20 bytes of master key
    // and 20 of checksum: 112, a multiple of 16.
    ASSERT_EQ(root.size(), 12u + 48 + 12 + 40);
    auto sum = test::sha1_of(root.data(), root.size() - 20);
    EXPECT_TRUE(std::equal(sum.begin(), sum.end(), root.end() - 20));
    const uint8_t *entry = root.data() + 12;
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry + 38), 7), "Doc.txt");
    const uint8_t *master = root.data() + root.size() - 40;
    // In a new vault the master key material is the SHA-1 of the password's 11 bytes.
    auto pw = test::sha1_of("pass-phrase", 11);
    EXPECT_TRUE(std::equal(pw.begin(), pw.end(), master));
    uint8_t id[20];
    std::copy(entry + 16, entry + 36, id);
    // This overwrites the login key and iv, so the root index has to be decrypted before it.
    test::object_key(master, id, key, iv);
    // Of the 40 hex digits, the first two name the subfolder and the other 38 the file.
    std::string hex = test::hex({id, id + 20});
    auto object =
        test::read_host_file(drive.path / ".CorvaneVaultline" / hex.substr(0, 2) / hex.substr(2));
    auto plain = test::inflate_all(test::aes_decrypt(object, key, iv));
    EXPECT_EQ(std::string(plain.begin(), plain.end()), std::string("blob 11\0plain words", 19));
}

} // namespace
