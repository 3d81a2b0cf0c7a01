// Mounting, creating a vault, logging in, changing the password, the hint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "fault_host.h"
#include "fs/fs_format.h"
#include "vault_fixture.h"

namespace {

using test::temp_dir;
using test::VaultTest;

// The returned string is the caller's to free. A null result becomes "(none)", so the tests below
// can tell a vault without a hint from one whose hint is empty.
std::string prompt() {
    char *p = fs_get_prompt();
    std::string s = p ? p : "(none)";
    free(p);
    return s;
}

// fs_mount has three kinds of result: 0 for a drive with a vault, ENOENT as a positive return
// value for a drive without one, and -1 with errno for a failure.
TEST(Mount, Results) {
    temp_dir drive;
    EXPECT_EQ(fs_umount(), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(fs_open("x", FS_MODE_READ, 0), -1);
    EXPECT_EQ(errno, EBADF);

    // ENOENT here still leaves the drive mounted. That is why the second mount is refused with
    // EEXIST and why fs_mkfs has a drive to create the vault on.
    EXPECT_EQ(fs_mount(drive.str().c_str()), ENOENT);
    EXPECT_EQ(fs_mount(drive.str().c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    ASSERT_EQ(fs_mkfs("pass-word", "hint"), 0);
    EXPECT_EQ(fs_mkfs("pass-word", "hint"), -1);
    EXPECT_EQ(errno, EEXIST);
    ASSERT_EQ(fs_umount(), 0);
    EXPECT_EQ(fs_mount((drive.str() + "/").c_str()), 0);
    ASSERT_EQ(fs_umount(), 0);

    // A null path mounts the current folder. The old folder is restored before the login, so the
    // login succeeds only if the drive no longer depends on the current folder once it is mounted.
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(drive.path);
    EXPECT_EQ(fs_mount(nullptr), 0);
    std::filesystem::current_path(old);
    EXPECT_EQ(fs_login("pass-word"), 0);
    ASSERT_EQ(fs_umount(), 0);

    // A drive path that cannot be resolved leaves the module mounted.
    EXPECT_EQ(fs_mount((drive.str() + "/none/deeper").c_str()), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(fs_umount(), 0);
}

TEST(Account, CreateThenLogin) {
    temp_dir drive;
    ASSERT_EQ(fs_mount(drive.str().c_str()), ENOENT);
    // The refused null password must leave nothing behind, or the fs_mkfs after it would fail with
    // EEXIST.
    EXPECT_EQ(fs_mkfs(nullptr, "x"), -1);
    EXPECT_EQ(errno, EBADF);
    ASSERT_EQ(fs_mkfs("correct horse", "battery"), 0);
    std::vector<std::string> files;
    for (auto &e : std::filesystem::directory_iterator(drive.path / ".CorvaneVaultline"))
        files.push_back(e.path().filename().string());
    // A directory iterator gives names in no particular order, so they are sorted before the
    // comparison with a fixed list.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"config", "index"}));
    EXPECT_EQ(std::filesystem::file_size(drive.path / ".CorvaneVaultline/index"), 64u);
    EXPECT_EQ(prompt(), "battery");
    ASSERT_EQ(fs_umount(), 0);

    ASSERT_EQ(fs_mount(drive.str().c_str()), 0);
    EXPECT_EQ(fs_login("wrong horse"), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(fs_login(nullptr), -1);
    EXPECT_EQ(errno, EBADF);
    // Success is any result of at least 0, not 0 alone: this empty vault gives 0, while a vault
    // holding one file gives 1 in EachMountLoadsItsOwnVaultsKeys.
    EXPECT_EQ(fs_login("correct horse"), 0);
    // A failed login leaves an unlocked vault unlocked.
    EXPECT_EQ(fs_login("wrong again"), -1);
    EXPECT_EQ(fs_mkdir("still-open"), 0);
    ASSERT_EQ(fs_umount(), 0);
}

class ChangePassword : public VaultTest {};

TEST_F(ChangePassword, KeepsFilesAndRefusesTheOldPassword) {
    test::write_vault_file("a.txt", "alpha");
    ASSERT_EQ(fs_mkdir("d"), 0);
    test::write_vault_file("d/b.txt", "beta");
    // The raw bytes are kept so that a refused change can be shown to have left the root index
    // exactly as it was, not merely still readable.
    auto index_before = test::read_host_file(vault_dir() / "index");

    EXPECT_EQ(fs_chpwd("not-it", "new-pass", "new hint"), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(test::read_host_file(vault_dir() / "index"), index_before);
    EXPECT_EQ(prompt(), "my hint");
    EXPECT_EQ(fs_chpwd("secret-pass", nullptr, "x"), -1);
    EXPECT_EQ(errno, EBADF);

    // A successful change returns a count, here 2, so callers have to test for a negative result
    // instead of comparing with 0.
    EXPECT_EQ(fs_chpwd("secret-pass", "new-pass", "new hint"), 2);
    EXPECT_EQ(prompt(), "new hint");
    remount("new-pass");
    EXPECT_EQ(test::read_vault_file("a.txt"), "alpha");
    EXPECT_EQ(test::read_vault_file("d/b.txt"), "beta");
    ASSERT_EQ(fs_umount(), 0);
    ASSERT_EQ(fs_mount(drive.str().c_str()), 0);
    EXPECT_EQ(fs_login("secret-pass"), -1);
    EXPECT_EQ(errno, EACCES);

    // The login just above failed on a fresh mount, so this change runs on a locked vault: the old
    // password passed in is enough. A null hint removes the stored one instead of keeping it.
    EXPECT_EQ(fs_chpwd("new-pass", "third-pass", nullptr), 2);
    EXPECT_EQ(prompt(), "(none)");
}

TEST_F(ChangePassword, FailedWriteIsReportedAndChangesNothing) {
    test::write_vault_file("a.txt", "alpha");
    {
        // The inner block ends the injector's life before the checks below, which need a working
        // host layer to read the hint and the file.
        test::fault_injector fault(test::CALL_WRITE, 0, ENOSPC, true);
        EXPECT_EQ(fs_chpwd("secret-pass", "new-pass", "new hint"), -1);
        EXPECT_EQ(errno, ENOSPC);
    }
    EXPECT_EQ(prompt(), "my hint");
    EXPECT_EQ(test::read_vault_file("a.txt"), "alpha") << "still unlocked with the old key";
    remount("secret-pass");
    EXPECT_EQ(test::read_vault_file("a.txt"), "alpha");
}

// After a failed login, the bytes of the root index tell a damaged vault
// from a wrong password where they can; fs_login's own result stays EACCES.
TEST_F(ChangePassword, DiagnosisTellsDamageFromAWrongPassword) {
    for (const char *name : {"first-file-with-a-long-name", "second-file-with-a-long-name"})
        test::write_vault_file(name, "x"); // a root index of several blocks
    const auto sound = test::read_host_file(vault_dir() / "index");
    using bytes = std::vector<uint8_t>;
    // With 16-byte blocks, byte 40 lies in the third one, and damage there still lets a wrong
    // password be told apart. An index cut to 32 bytes, or to a length that is not a multiple of
    // 16, counts as damaged whatever the password.
    struct {
        const char *name;
        std::function<void(bytes &)> damage;
        const char *password;
        int diagnosis;
    } cases[] = {
        {"sound", [](bytes &) {}, "secret-pass", FS_ROOT_SOUND},
        {"sound, wrong password", [](bytes &) {}, "not-the-pass", FS_ROOT_WRONG_PASSWORD},
        {"flipped byte after the header", [](bytes &b) { b[40] ^= 1; }, "secret-pass",
         FS_ROOT_DAMAGED},
        {"flipped byte, wrong password", [](bytes &b) { b[40] ^= 1; }, "not-the-pass",
         FS_ROOT_WRONG_PASSWORD},
        {"first block zeroed", [](bytes &b) { std::fill(b.begin(), b.begin() + 16, 0); },
         "secret-pass", FS_ROOT_DAMAGED},
        {"last block lost", [](bytes &b) { b.resize(b.size() - 16); }, "secret-pass",
         FS_ROOT_DAMAGED},
        {"cut to 32 bytes", [](bytes &b) { b.resize(32); }, "not-the-pass", FS_ROOT_DAMAGED},
        {"not whole blocks", [](bytes &b) { b.resize(b.size() - 3); }, "not-the-pass",
         FS_ROOT_DAMAGED},
    };
    // Each round damages a new copy of the sound index, so damage never adds up. The remount is
    // needed because a failed login leaves an unlocked vault unlocked, and the state of the round
    // before would carry over.
    for (const auto &c : cases) {
        bytes damaged = sound;
        c.damage(damaged);
        test::write_host_file(vault_dir() / "index", damaged);
        ASSERT_EQ(fs_umount(), 0);
        ASSERT_EQ(fs_mount(drive.str().c_str()), 0);
        // Both sides are booleans: the login must succeed in exactly the rows whose diagnosis is
        // FS_ROOT_SOUND.
        EXPECT_EQ(fs_login(c.password) >= 0, c.diagnosis == FS_ROOT_SOUND) << c.name;
        EXPECT_EQ(fs_diagnose_root(c.password), c.diagnosis) << c.name;
    }
    std::filesystem::remove(vault_dir() / "index");
    // An index that cannot be read is an error with errno, not one of the diagnoses.
    EXPECT_EQ(fs_diagnose_root("secret-pass"), -1);
    EXPECT_EQ(errno, ENOENT);
    test::write_host_file(vault_dir() / "index", sound);
}

TEST(Account, CreateReportsAFailedRootIndexWrite) {
    temp_dir drive;
    ASSERT_EQ(fs_mount(drive.str().c_str()), ENOENT);
    {
        // After the failed creation the drive must count as having no vault, and a second fs_mkfs
        // must not trip over anything the first one left.
        test::fault_injector fault(test::CALL_WRITE, 0, ENOSPC, true);
        EXPECT_EQ(fs_mkfs("pass-word", "hint"), -1);
        EXPECT_EQ(errno, ENOSPC);
    }
    ASSERT_EQ(fs_umount(), 0);
    EXPECT_EQ(fs_mount(drive.str().c_str()), ENOENT) << "no vault was created";
    EXPECT_EQ(fs_mkfs("pass-word", "hint"), 0);
    ASSERT_EQ(fs_umount(), 0);
}

TEST(Account, EachMountLoadsItsOwnVaultsKeys) {
    temp_dir a, b;
    // fs_mkfs leaves the new vault unlocked, so the file can be written without a login. Both
    // vaults use the same file name, so only the content shows which one was read.
    for (auto *d : {&a, &b}) {
        ASSERT_EQ(fs_mount(d->str().c_str()), ENOENT);
        ASSERT_EQ(fs_mkfs(d == &a ? "password-a" : "password-b", nullptr), 0);
        test::write_vault_file("f.txt", d == &a ? "from a" : "from b");
        ASSERT_EQ(fs_umount(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(a.path / ".CorvaneVaultline/config"))
        << "no hint, no configuration file";
    // Going back to the first vault after the second catches keys kept from the previous mount as
    // well as keys loaded only once.
    for (auto *d : {&a, &b, &a}) {
        ASSERT_EQ(fs_mount(d->str().c_str()), 0);
        ASSERT_EQ(fs_login(d == &a ? "password-a" : "password-b"), 1);
        EXPECT_EQ(test::read_vault_file("f.txt"), d == &a ? "from a" : "from b");
        ASSERT_EQ(fs_umount(), 0);
    }
}

// The key identity follows the master key material: kept by a password
// change, different for a vault made with another first password, and
// none before a login.
TEST(Account, KeyIdNamesTheVaultWhateverItsPassword) {
    temp_dir a, b;
    uint8_t id_a[20], id_a_later[20], id_b[20];
    ASSERT_EQ(fs_mount(a.str().c_str()), ENOENT);
    ASSERT_EQ(fs_mkfs("password-a", nullptr), 0);
    ASSERT_EQ(fs_key_id(id_a), 0);
    ASSERT_EQ(fs_chpwd("password-a", "password-b", nullptr), 0);
    ASSERT_EQ(fs_umount(), 0);
    ASSERT_EQ(fs_mount(a.str().c_str()), 0);
    // Mounting alone gives no identity; the same call succeeds once fs_login has unlocked the
    // vault.
    EXPECT_EQ(fs_key_id(id_a_later), -1) << "not logged in";
    EXPECT_EQ(errno, EACCES);
    ASSERT_EQ(fs_login("password-b"), 0);
    ASSERT_EQ(fs_key_id(id_a_later), 0);
    ASSERT_EQ(fs_umount(), 0);
    ASSERT_EQ(fs_mount(b.str().c_str()), ENOENT);
    // The second vault gets the password the first one has by now, so an identity derived from the
    // current password would make the two equal and fail the last check.
    ASSERT_EQ(fs_mkfs("password-b", nullptr), 0);
    ASSERT_EQ(fs_key_id(id_b), 0);
    ASSERT_EQ(fs_umount(), 0);
    EXPECT_EQ(memcmp(id_a, id_a_later, 20), 0) << "the same vault after a password change";
    EXPECT_NE(memcmp(id_a, id_b, 20), 0) << "another vault with the same password now";
}

// The front ends' length rule, in characters: a password of 6 to 32, a hint
// of at most 32, however many bytes each character takes.
TEST(PasswordRule, CountsCharactersNotBytes) {
    // The expected value is -1 for too short, 0 for accepted and 1 for too long. The last row has
    // 31 letters and two characters of four bytes each: 39 bytes, but 33 characters, one over the
    // limit.
    const std::pair<std::string, int> passwords[] = {
        {"", -1},
        {"12345", -1},
        {"123456", 0},
        {std::string(32, 'x'), 0},
        {std::string(33, 'x'), 1},
        {"ééééé", -1},                                                  // 5 characters in 10 bytes
        {"密码密码密码", 0},                                            // 6 characters in 18 bytes
        {std::string(16, 'x') + "éééééééééééééééé", 0},                 // 32 characters, 48 bytes
        {std::string(31, 'x') + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 1}, // 33 characters
    };
    for (const auto &[password, expected] : passwords)
        EXPECT_EQ(fs_password_length_check(password), expected) << password;

    // A hint has no lower limit, so an empty one passes. The next one has 16 letters and 16
    // characters of three bytes: 64 bytes, yet exactly 32 characters.
    EXPECT_TRUE(fs_hint_length_ok(""));
    EXPECT_TRUE(fs_hint_length_ok(std::string(16, 'x') + "密密密密密密密密密密密密密密密密"));
    EXPECT_FALSE(fs_hint_length_ok(std::string(33, 'x')));
    EXPECT_FALSE(
        fs_hint_length_ok("密密密密密密密密密密密密密密密密密密密密密密密密密密密密密密密密密"));
}

// The core itself keeps no such rule: a vault made elsewhere with a shorter
// password still opens.
TEST(PasswordRule, TheCoreTakesAnyLength) {
    temp_dir drive;
    // This first makes sure that the front ends' rule does reject the password; otherwise the
    // calls below would prove nothing about the core.
    ASSERT_EQ(fs_password_length_check("abc"), -1);
    ASSERT_EQ(fs_mount(drive.str().c_str()), ENOENT);
    ASSERT_EQ(fs_mkfs("abc", nullptr), 0);
    EXPECT_EQ(fs_login("abc"), 0);
    EXPECT_EQ(fs_umount(), 0);
}

} // namespace
