// backup, restore and format end to end.
#include <algorithm>
#include <filesystem>

#include "cli_fixture.h"

namespace fsys = std::filesystem;

namespace {

class vaultdir_test : public cli_test {
  protected:
    void make_vault_with(const std::string &content) {
        init_vault();
        write_file(at("doc.txt"), content);
        ASSERT_EQ(vl({"add", drive, at("doc.txt")}).exit_code, 0);
    }
    // Backs up into backups/ and returns the new folder's path.
    std::string backup() {
        fsys::create_directories(at("backups"));
        run_result r = vl({"backup", drive, at("backups")});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_FALSE(r.out.empty());
        return r.out.substr(0, r.out.size() - 1);
    }
    // The names next to the vault folder on the drive.
    std::vector<std::string> drive_names() {
        std::vector<std::string> names;
        for (const auto &e : fsys::directory_iterator(drive))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(vaultdir_test, backup_then_restore_brings_the_old_state_back) {
    make_vault_with("first");
    std::string copy = backup();
    EXPECT_EQ(fsys::path(copy).parent_path(), fsys::path(at("backups")));
    EXPECT_EQ(tree_of(copy), tree_of(vault_dir())) << "an exact copy";

    write_file(at("doc.txt"), "second");
    ASSERT_EQ(vl({"add", drive, at("doc.txt"), "--overwrite"}).exit_code, 0);
    ASSERT_EQ(vl({"cat", drive, "doc.txt"}).out, "second");

    run_result r = vl({"restore", drive, copy, "--yes"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(vl({"cat", drive, "doc.txt"}).out, "first");
    EXPECT_EQ(drive_names(), std::vector<std::string>{".CorvaneVaultline"}) << "nothing left aside";
}

TEST_F(vaultdir_test, two_backups_get_two_folders) {
    make_vault_with("x");
    EXPECT_NE(backup(), backup());
}

TEST_F(vaultdir_test, refused_restores_change_nothing) {
    make_vault_with("current");
    std::string copy = backup();
    fsys::create_directories(at("not-a-backup"));
    struct {
        const char *name;
        std::vector<std::string> args;
        int exit_code;
        const char *message;
    } cases[] = {
        {"not a backup", {"restore", drive, at("not-a-backup"), "--yes"}, 1, "no index file"},
        {"no confirmation", {"restore", drive, copy}, 2, "add --yes"},
        {"the vault itself", {"restore", drive, vault_dir(), "--yes"}, 1, "inside the vault"},
    };
    auto before = tree_of(vault_dir());
    for (const auto &c : cases) {
        run_result r = vl(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(tree_of(vault_dir()), before) << c.name;
    }
}

TEST_F(vaultdir_test, a_restore_that_fails_while_copying_keeps_the_vault) {
    make_vault_with("current");
    std::string copy = backup();
    // A vault folder never holds links: the copy stops at this one.
    fsys::create_symlink("/etc/hostname", copy + "/zz-stray-link");
    auto before = tree_of(vault_dir());
    run_result r = vl({"restore", drive, copy, "--yes"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("zz-stray-link: is neither a file nor a folder"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("the vault was not changed"), std::string::npos) << r.err;
    EXPECT_EQ(tree_of(vault_dir()), before);
    EXPECT_EQ(drive_names(), std::vector<std::string>{".CorvaneVaultline"});
}

TEST_F(vaultdir_test, backup_refusals) {
    struct {
        const char *name;
        std::vector<std::string> args;
        int exit_code;
        const char *message;
    } cases[] = {
        {"no vault", {"backup", drive, root}, 3, "no vault"},
        {"no destination", {"backup", drive, at("missing")}, 1, "must be an existing folder"},
        {"into the vault", {"backup", drive, vault_dir()}, 1, "inside the vault"},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        if (i == 1)
            init_vault();
        run_result r = vl(cases[i].args);
        EXPECT_EQ(r.exit_code, cases[i].exit_code) << cases[i].name;
        EXPECT_NE(r.err.find(cases[i].message), std::string::npos) << r.err;
    }
}

TEST_F(vaultdir_test, format_erases_after_confirmation) {
    make_vault_with("gone soon");
    run_result r = vl({"format", drive});
    EXPECT_EQ(r.exit_code, 2) << "no terminal to ask on";
    EXPECT_TRUE(exists(vault_dir()));

    r = vl({"format", drive, "--yes"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(drive_names().empty());
    EXPECT_EQ(vl({"format", drive, "--yes"}).exit_code, 3);
    init_vault(); // a new vault can be made at once
    EXPECT_EQ(vl({"ls", drive}).out, "");
}

// format proves with the password that this is the vault meant; a lost
// password needs --forgot-password and a second answer on the terminal.
TEST_F(vaultdir_test, format_needs_the_password_or_forgot_password) {
    make_vault_with("kept");
    auto before = tree_of(vault_dir());
    struct {
        const char *name;
        std::vector<std::string> args;
        const char *password;
        int exit_code;
        const char *message;
    } cases[] = {
        {"wrong password", {"format", drive, "--yes"}, "not the password", 3, "wrong password"},
        {"forgotten, no terminal",
         {"format", drive, "--yes", "--forgot-password"},
         "",
         2,
         "second confirmation on a terminal"},
    };
    for (const auto &c : cases) {
        run_result r = run_vaultline(c.args, with_env({{"VAULTLINE_PASSWORD", c.password}}));
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(tree_of(vault_dir()), before) << c.name;
    }
}

} // namespace
