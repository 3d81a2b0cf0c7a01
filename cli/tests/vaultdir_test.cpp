// backup, restore and format end to end.
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "cli_fixture.h"

namespace fsys = std::filesystem;

namespace {

// Tests the commands that replace, copy or erase a whole vault folder. A typical test stores
// doc.txt, makes a backup, changes the document and then restores, so its content tells which
// state is on the drive. Refusals are checked by taking tree_of before the command and comparing
// it afterwards, often together with the names on the drive, which would betray a half-finished
// copy. The later tests damage an object or bring in a second vault to show what backup and
// restore check before they replace anything.
class vaultdir_test : public cli_test {
  protected:
    void make_vault_with(const std::string &content) {
        init_vault();
        put_doc(content);
    }
    void put_doc(const std::string &content) {
        write_file(at("doc.txt"), content);
        // With --overwrite the same call serves for the first version of doc.txt and for later
        // ones.
        ASSERT_EQ(vl({"add", drive, at("doc.txt"), "--overwrite"}).exit_code, 0);
    }
    void set(const std::string &key, const std::string &value) {
        // The -- ends the options, so that a value such as "-3" is stored as a value and not read
        // as a flag.
        ASSERT_EQ(vl({"config", drive, "set", key, "--", value}).exit_code, 0) << key;
    }
    // Backs up and returns the new slot's path.
    std::string backup() {
        run_result r = vl({"backup", drive});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_FALSE(r.out.empty());
        // Removes the line break after the printed path, so the result can be compared with
        // slot().
        return r.out.empty() ? "" : r.out.substr(0, r.out.size() - 1);
    }
    std::string slot(int n) const { return backups_dir() + "/Backup_" + std::to_string(n); }
    // The names in a folder, sorted.
    static std::vector<std::string> names_in(const std::string &folder) {
        // A directory iterator promises no order; sorting makes the result comparable with a fixed
        // list.
        std::vector<std::string> names;
        for (const auto &e : fsys::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> drive_names() { return names_in(drive); }
    static void set_age(const std::string &path, time_t when) {
        // The first entry is the access time and the second the modification time, both in whole
        // seconds.
        struct timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
};

TEST_F(vaultdir_test, backup_then_restore_brings_the_old_state_back) {
    make_vault_with("first");
    std::string copy = backup();
    EXPECT_EQ(copy, slot(0)) << "the desktop program's first slot";
    EXPECT_EQ(tree_of(copy + "/.CorvaneVaultline"), tree_of(vault_dir())) << "an exact copy";

    put_doc("second");
    ASSERT_EQ(vl({"cat", drive, "doc.txt"}).out, "second");

    // The slot is named by its number here and by its folder name, Backup_1, in the next test;
    // restore takes both forms.
    run_result r = vl({"restore", drive, "0", "--yes"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(vl({"cat", drive, "doc.txt"}).out, "first");
    // The vault folder must be alone on the drive again: neither the replaced vault nor a working
    // copy may stay beside it.
    EXPECT_EQ(drive_names(), std::vector<std::string>{".CorvaneVaultline"}) << "nothing left aside";
}

TEST_F(vaultdir_test, slots_follow_the_settings_of_the_desktop_program) {
    make_vault_with("x");
    EXPECT_EQ(backup(), slot(0));
    EXPECT_EQ(backup(), slot(1)) << "without retention every backup takes a new slot";

    // Two kept: the oldest is replaced, once the new copy is complete.
    set("auto.backup", "yes");
    set("back.number", "2");
    // Slot 1 is made older than slot 0, against the order of the numbers. The next backup must
    // land in slot 1, which shows that the oldest is found by time and not by the lowest number.
    set_age(slot(0), 2000);
    set_age(slot(1), 1000);
    put_doc("newest");
    EXPECT_EQ(backup(), slot(1));
    // The replaced slot keeps its number and nothing else remains in the folder, so two slots stay
    // two.
    EXPECT_EQ(names_in(backups_dir()), (std::vector<std::string>{"Backup_0", "Backup_1"}));
    ASSERT_EQ(vl({"restore", drive, "Backup_1", "--yes"}).exit_code, 0);
    EXPECT_EQ(vl({"cat", drive, "doc.txt"}).out, "newest");

    // Only "appData" moves them; a folder path is no location of theirs.
    set("backup.location", "/somewhere/else");
    // Just the parent folder is compared, because the point is where the backup goes and not which
    // slot it takes.
    EXPECT_EQ(fsys::path(backup()).parent_path(), fsys::path(backups_dir()));
    set("backup.location", "appData");
    // Numbering starts again at 0, since slots are counted within the folder they lie in.
    EXPECT_EQ(backup(), app_data_backups_dir() + "/Backup_0");
}

TEST_F(vaultdir_test, an_unusable_back_number_with_retention_backs_up_nothing) {
    make_vault_with("x");
    set("auto.backup", "yes");
    set("back.number", "1");
    std::string kept = backup();
    auto before = tree_of(backups_dir());
    // Zero, a word, a negative number and a number with a leading space are all refused. Reading
    // one of them as a small count could delete the single backup, so its folder is compared after
    // each try.
    for (const char *count : {"0", "abc", "-3", " 5"}) {
        set("back.number", count);
        run_result r = vl({"backup", drive});
        EXPECT_EQ(r.exit_code, 1) << count;
        EXPECT_NE(r.err.find("no backup made"), std::string::npos) << count << ": " << r.err;
        EXPECT_EQ(tree_of(backups_dir()), before) << count << ": the good backup is kept";
    }
    set("back.number", "100");
    // With room for 100 and one slot present, the backup takes the new slot 1 and leaves slot 0
    // alone.
    EXPECT_EQ(backup(), slot(1));
}

TEST_F(vaultdir_test, list_shows_each_slot_with_its_age_and_size) {
    init_vault();
    run_result r = vl({"backup", drive, "--list"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "No backups in " + backups_dir() + "\n");

    backup();
    backup();
    // The name has the prefix but no number, so it must not appear: three rows are expected below,
    // the heading and two slots.
    fsys::create_directories(backups_dir() + "/Backup_x"); // not a slot
    // 3 x 86400 + 60 = 259260 seconds, one minute past three full days, so the row must say 3
    // days.
    set_age(slot(0), time(nullptr) - 3 * 86400 - 60);
    r = vl({"backup", drive, "--list"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line))
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[0], "Backups in " + backups_dir() + ":");
    EXPECT_EQ(rows[1].rfind("Backup_0", 0), 0u) << rows[1];
    EXPECT_NE(rows[1].find("3 days ago"), std::string::npos) << rows[1];
    EXPECT_EQ(rows[2].rfind("Backup_1", 0), 0u) << rows[2];
    EXPECT_NE(rows[2].find("today"), std::string::npos) << rows[2];
    // Both slots are copies of the same unchanged vault, so the sum of the file sizes in slot 0 is
    // the size expected in both rows.
    uint64_t bytes = 0;
    for (const auto &e : fsys::recursive_directory_iterator(slot(0)))
        if (e.is_regular_file())
            bytes += e.file_size();
    // The rows are searched for a plain number of bytes followed by B, so the total has to stay
    // below 1 KiB.
    ASSERT_LT(bytes, 1024u) << "a size in bytes";
    for (const std::string &row : {rows[1], rows[2]})
        EXPECT_NE(row.find(" " + std::to_string(bytes) + " B "), std::string::npos) << row;
}

TEST_F(vaultdir_test, restore_from_a_folder_given_by_path) {
    make_vault_with("backed up");
    std::string copy = backup();
    fsys::create_directories(at("elsewhere"));
    // Copies what is inside the vault folder, so vault-copy holds the index directly and has no
    // .CorvaneVaultline level. restore must accept this form as well as a slot, which has that
    // level.
    fsys::copy(copy + "/.CorvaneVaultline", at("elsewhere/vault-copy"),
               fsys::copy_options::recursive);
    struct {
        const char *name;
        std::string folder;
    } cases[] = {
        {"a slot", copy},
        {"a copy of a vault folder", at("elsewhere/vault-copy")},
    };
    for (const auto &c : cases) {
        // Changes the document again for each row; otherwise the second restore would find the
        // first one's result and prove nothing.
        put_doc("changed");
        run_result r = vl({"restore", drive, "--from", c.folder, "--yes"});
        ASSERT_EQ(r.exit_code, 0) << c.name << ": " << r.err;
        EXPECT_EQ(vl({"cat", drive, "doc.txt"}).out, "backed up") << c.name;
    }
}

TEST_F(vaultdir_test, restore_onto_a_drive_whose_vault_was_erased) {
    make_vault_with("from before");
    backup();
    ASSERT_EQ(vl({"format", drive, "--yes"}).exit_code, 0);
    // There is no --yes here. A restore over an existing vault would end with exit code 2 without
    // it, but on this drive no vault would be lost.
    run_result r = vl({"restore", drive, "0"});
    ASSERT_EQ(r.exit_code, 0) << "nothing to confirm: " << r.err;
    EXPECT_EQ(vl({"cat", drive, "doc.txt"}).out, "from before");
}

TEST_F(vaultdir_test, refused_restores_change_nothing) {
    make_vault_with("current");
    backup();
    fsys::create_directories(at("not-a-backup"));
    struct {
        const char *name;
        std::vector<std::string> args;
        int exit_code;
        const char *message;
    } cases[] = {
        {"not a backup",
         {"restore", drive, "--from", at("not-a-backup"), "--yes"},
         1,
         "no index file"},
        {"no confirmation", {"restore", drive, "0"}, 2, "add --yes"},
        {"the vault itself",
         {"restore", drive, "--from", vault_dir(), "--yes"},
         1,
         "inside the vault"},
        {"no such slot", {"restore", drive, "7", "--yes"}, 1, "no such backup"},
        {"not a slot name", {"restore", drive, "Backup_01", "--yes"}, 2, "is not a slot"},
        {"no backup named", {"restore", drive, "--yes"}, 2, "name one backup"},
        {"two backups named",
         {"restore", drive, "0", "--from", slot(0), "--yes"},
         2,
         "name one backup"},
    };
    // Taken once for the whole table, since no row may change the vault; a change made by one row
    // would also fail the rows after it.
    auto before = tree_of(vault_dir());
    for (const auto &c : cases) {
        run_result r = vl(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(tree_of(vault_dir()), before) << c.name;
        EXPECT_EQ(drive_names(), std::vector<std::string>{".CorvaneVaultline"}) << c.name;
    }
}

// A vault folder never holds links: one planted in a backup is left out of
// the copy, never followed, and the restore goes on.
TEST_F(vaultdir_test, a_link_planted_in_a_backup_is_not_followed) {
    make_vault_with("backed up");
    // This is the vault folder inside the slot, where the links have to lie to be met by the copy.
    std::string copy = backup() + "/.CorvaneVaultline";
    write_file(at("outside/secret.txt"), "not the vault's");
    fsys::create_symlink(at("outside/secret.txt"), copy + "/zz-file-link");
    fsys::create_directory_symlink(at("outside"), copy + "/zz-dir-link");
    // Remembers the folder behind the links. It must be the same after the restore, which could
    // otherwise write or delete through them.
    auto outside = tree_of(at("outside"));
    put_doc("changed");
    run_result r = vl({"restore", drive, "0", "--yes"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(exists(vault_dir() + "/zz-file-link"));
    EXPECT_FALSE(exists(vault_dir() + "/zz-dir-link"));
    EXPECT_EQ(tree_of(at("outside")), outside);
    EXPECT_EQ(vl({"cat", drive, "doc.txt"}).out, "backed up");
}

TEST_F(vaultdir_test, backup_refusals) {
    struct {
        const char *name;
        std::vector<std::string> args;
        int exit_code;
        const char *message;
    } cases[] = {
        {"no vault", {"backup", drive}, 3, "no vault"},
        {"a destination is no longer given", {"backup", drive, at("backups")}, 2, ""},
    };
    for (const auto &c : cases) {
        run_result r = vl(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(exists(backups_dir()));
}

TEST_F(vaultdir_test, format_erases_after_confirmation) {
    make_vault_with("gone soon");
    run_result r = vl({"format", drive});
    // vl gives the tool no terminal, so the question cannot be put and the run ends without
    // erasing.
    EXPECT_EQ(r.exit_code, 2) << "no terminal to ask on";
    EXPECT_TRUE(exists(vault_dir()));

    r = vl({"format", drive, "--yes"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(drive_names().empty());
    // A second format finds no vault and ends with 3, the same code as a backup from a drive
    // without one.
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

namespace {

// Flips one byte in the middle of the one object file directly in folder's
// fan-out folders that is a file's stored data (the largest).
void damage_largest_object(const std::string &vault) {
    std::string path;
    for (const auto &fan : fsys::directory_iterator(vault))
        if (fan.is_directory() && fan.path().filename().string().size() == 2)
            for (const auto &obj : fsys::directory_iterator(fan.path()))
                if (path.empty() || obj.file_size() > fsys::file_size(path))
                    path = obj.path().string();
    ASSERT_FALSE(path.empty());
    // Opening for reading and writing together keeps the content; for writing alone, the file
    // would be emptied first.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    auto middle = static_cast<std::streamoff>(fsys::file_size(path) / 2);
    char c = 0;
    f.seekg(middle);
    f.get(c);
    // get moved the position one byte on, so it is set back to hit the same byte. A file stream
    // also needs a seek between reading and writing.
    f.seekp(middle);
    // Flipping one bit always gives a different byte, for example 0x41 becomes 0x01, and leaves
    // the file's size as it was. Only a check of the content can find the damage.
    f.put(static_cast<char>(c ^ 0x40));
}

} // namespace

// A backup of a damaged vault restored over a sound one would delete the
// sound one: the backup is checked first and refused, unless asked.
TEST_F(vaultdir_test, a_damaged_backup_is_refused_unless_damaged_ok) {
    // 50000 bytes make the object of doc.txt the largest in the vault, so it is the one that gets
    // damaged and is named in the message.
    make_vault_with(std::string(50000, 'b'));
    std::string copy = backup();
    damage_largest_object(copy + "/.CorvaneVaultline");
    // The vault must differ from the backup, or an unwanted restore could not be told from a
    // refused one.
    put_doc("current");
    auto before = tree_of(vault_dir());

    run_result r = vl({"restore", drive, "0", "--yes"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("doc.txt: its stored data is damaged"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the backup is damaged (1 damaged or missing item); nothing was changed"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(tree_of(vault_dir()), before);
    EXPECT_EQ(drive_names(), std::vector<std::string>{".CorvaneVaultline"});
    EXPECT_EQ(vl({"check", drive}).exit_code, 0);

    r = vl({"restore", drive, "0", "--yes", "--damaged-ok"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("restoring it anyway"), std::string::npos) << r.err;
    // --damaged-ok copies the backup as it is: the restored vault equals it to the byte, damage
    // included.
    EXPECT_EQ(tree_of(vault_dir()), tree_of(copy + "/.CorvaneVaultline"));
    EXPECT_EQ(drive_names(), std::vector<std::string>{".CorvaneVaultline"});
}

// A damaged vault is not backed up over good backups, unless asked; such a
// copy is listed as damaged.
TEST_F(vaultdir_test, a_damaged_vault_is_not_backed_up_unless_damaged_ok) {
    make_vault_with(std::string(50000, 'g'));
    set("auto.backup", "yes");
    set("back.number", "1");
    // With one backup kept, the next one has to take this slot's place, so copying a damaged vault
    // would cost the last good copy.
    std::string good = backup();
    auto slots_before = tree_of(backups_dir());
    damage_largest_object(vault_dir());

    run_result r = vl({"backup", drive});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("doc.txt: its stored data is damaged"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the vault is damaged (1 damaged or missing item): no backup was made"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(tree_of(backups_dir()), slots_before) << "the one good slot is kept";

    std::string list = vl({"backup", drive, "--list"}).out;
    // The list describes the backups and not the vault: the slot was copied before the damage, so
    // the word must not appear yet.
    EXPECT_EQ(list.find("damaged"), std::string::npos) << list;
    r = vl({"backup", drive, "--damaged-ok"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The new copy went into the same slot, so the path in good now holds the damaged vault.
    EXPECT_EQ(tree_of(good + "/.CorvaneVaultline"), tree_of(vault_dir()));
    list = vl({"backup", drive, "--list"}).out;
    EXPECT_NE(list.find("Backup_0 "), std::string::npos) << list;
    EXPECT_NE(list.find("damaged (copy of a damaged vault)"), std::string::npos) << list;
}

// A backup of another vault is named as such: one that does not open with
// this vault's password, and one that does but holds other keys.
TEST_F(vaultdir_test, a_backup_of_another_vault_needs_other_vault) {
    make_vault_with("ours");
    backup();
    const std::string other_password = "another secret";
    // Builds run options with the given password in the environment, for the commands that work on
    // the other vault.
    auto as = [](const std::string &pw) { return with_env({{"VAULTLINE_PASSWORD", pw}}); };
    struct {
        const char *name;
        std::string drive;
        std::string made_with;  // the other vault's first password
        std::string changed_to; // and its password now ("" unchanged)
        const char *refusal;
    } cases[] = {
        {"another password", at("other-a"), other_password, "",
         "does not open with the vault's password"},
        {"the same password, other keys", at("other-b"), other_password, password,
         "this backup is of another vault: its keys differ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fsys::create_directories(c.drive);
        ASSERT_EQ(vl({"init", c.drive}, as(c.made_with)).exit_code, 0);
        write_file(at("theirs.txt"), "theirs");
        ASSERT_EQ(vl({"add", c.drive, at("theirs.txt")}, as(c.made_with)).exit_code, 0);
        // Follows the password that currently opens the other vault; after the restore it is the
        // one for the test drive.
        std::string now = c.made_with;
        if (!c.changed_to.empty()) {
            run_options change = as(c.made_with);
            // passwd needs both: the old password, already set by as(), and the new one in its own
            // variable.
            change.env["VAULTLINE_NEW_PASSWORD"] = c.changed_to;
            ASSERT_EQ(vl({"passwd", c.drive}, change).exit_code, 0);
            now = c.changed_to;
        }
        auto before = tree_of(vault_dir());
        std::string from = c.drive + "/.CorvaneVaultline";
        // --yes confirms the replacing but not the change to another vault, so the command still
        // refuses.
        run_result r = vl({"restore", drive, "--from", from, "--yes"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
        EXPECT_EQ(tree_of(vault_dir()), before);

        // The password given here is that of the vault to be restored, not of the one being
        // replaced.
        r = vl({"restore", drive, "--from", from, "--yes", "--other-vault"}, as(now));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(vl({"cat", drive, "theirs.txt"}, as(now)).out, "theirs");
        // Puts the test's own vault back for the next row. --other-vault is needed again, because
        // the drive now holds the other vault and slot 0 is foreign to it.
        ASSERT_EQ(vl({"restore", drive, "0", "--yes", "--other-vault"}).exit_code, 0);
        ASSERT_EQ(vl({"cat", drive, "doc.txt"}).out, "ours");
    }
}
