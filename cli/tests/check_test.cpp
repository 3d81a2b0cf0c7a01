// check on a sound vault and on damaged ones.
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "cli_fixture.h"
#include "fs/fs.h"
#include "fs/fs_format.h"

namespace fsys = std::filesystem;

namespace {

class check_test : public cli_test {
  protected:
    // A vault that holds either one file or one empty folder, so that its
    // single object is that file's data or that folder's index.
    std::string only_object(bool folder) {
        init_vault();
        if (folder) {
            EXPECT_EQ(vl({"mkdir", drive, "folder"}).exit_code, 0);
        } else {
            write_file(at("doc.txt"), std::string(100000, 'd'));
            EXPECT_EQ(vl({"add", drive, at("doc.txt")}).exit_code, 0);
        }
        std::vector<std::string> objects = object_files();
        EXPECT_EQ(objects.size(), 1u);
        return objects.empty() ? "" : objects[0];
    }
};

// The vault opened in this process, as another program of the format would
// write it, until the end of the scope.
struct vault_login {
    vault_login(const std::string &drive, const char *password) {
        EXPECT_EQ(fs_mount(drive.c_str()), 0);
        EXPECT_GE(fs_login(password), 0);
    }
    ~vault_login() { fs_umount(); }
};

void flip_byte(const std::string &path, std::streamoff offset) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(offset);
    char c;
    f.get(c);
    f.seekp(offset);
    f.put(static_cast<char>(c ^ 0x40));
}

TEST_F(check_test, a_sound_vault_passes_quietly) {
    init_vault();
    write_file(at("src/a.txt"), "a");
    write_file(at("src/sub/b.txt"), std::string(3 << 20, 'b'));
    write_file(at("src/empty"), "");
    ASSERT_EQ(vl({"add", drive, at("src")}).exit_code, 0);
    run_result r = vl({"check", drive});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
}

struct damage_case {
    const char *name;
    bool folder; // the vault's one object is a folder index
    std::function<void(check_test &, const std::string &object)> damage;
    const char *message;
};

const damage_case damage_cases[] = {
    {"flipped byte in a file's object", false,
     [](check_test &, const std::string &obj) { flip_byte(obj, fsys::file_size(obj) / 2); },
     "doc.txt: its stored data is damaged"},
    {"truncated file object", false,
     [](check_test &, const std::string &obj) { fsys::resize_file(obj, 32); }, "doc.txt"},
    {"missing file object", false, [](check_test &, const std::string &obj) { fsys::remove(obj); },
     "doc.txt: its stored data is missing"},
    {"truncated folder index", true,
     [](check_test &, const std::string &obj) { fsys::resize_file(obj, fsys::file_size(obj) / 2); },
     "folder/: the folder's index does not decrypt or fails its checksum"},
    {"flipped byte in a folder index", true,
     [](check_test &, const std::string &obj) { flip_byte(obj, 3); },
     "folder/: the folder's index"},
    {"missing folder index", true, [](check_test &, const std::string &obj) { fsys::remove(obj); },
     "folder/: the folder's index is missing"},
};

void PrintTo(const damage_case &c, std::ostream *os) {
    *os << c.name;
}

class damage_test : public check_test, public ::testing::WithParamInterface<damage_case> {};

TEST_P(damage_test, is_found_and_named) {
    const damage_case &c = GetParam();
    std::string object = only_object(c.folder);
    ASSERT_FALSE(object.empty());
    c.damage(*this, object);
    run_result r = vl({"check", drive});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the vault has problems"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("--clean"), std::string::npos)
        << "no clean-up advice on damage: " << r.err;

    // A write that was cut off explains unused data, never damage.
    ASSERT_EQ(vl({"config", drive, "set", "vaultline.unfinished", "mount"}).exit_code, 0);
    r = vl({"check", drive});
    EXPECT_EQ(r.exit_code, 1) << "with a cut-off write noted";
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("the vault is sound"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(kinds, damage_test, ::testing::ValuesIn(damage_cases),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// A file whose stored data is damaged or gone is listed by ls; cat and get
// call it damaged (not "no such file"), and get leaves nothing half-written.
TEST_F(check_test, damaged_file_is_refused_by_cat_and_get) {
    struct {
        const char *name;
        std::function<void(const std::string &)> harm;
        const char *says;
    } cases[] = {
        {"a flipped byte",
         [](const std::string &object) { flip_byte(object, fsys::file_size(object) / 2); },
         "doc.txt: damaged"},
        {"its object deleted", [](const std::string &object) { fsys::remove(object); },
         "doc.txt: damaged: its stored data is missing"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fsys::remove_all(drive);
        fsys::create_directory(drive);
        c.harm(only_object(false));
        EXPECT_NE(vl({"ls", drive}).out.find("doc.txt"), std::string::npos);
        run_result r = vl({"cat", drive, "doc.txt"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        fsys::remove_all(at("out"));
        fsys::create_directory(at("out"));
        r = vl({"get", drive, "doc.txt", "--to", at("out")});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(fsys::is_empty(at("out"))) << "no partial file is left";
    }
}

// What another program stored beyond the tool's reach (a name longer than
// file systems take, folders deeper than the tool walks) is sound data that
// cannot be saved as it is: check names it and fails.
TEST_F(check_test, entries_out_of_reach_are_named) {
    init_vault();
    const std::string long_name(FS_NAME_MAX_BYTES + 1, 'n');
    std::string deep;
    {
        vault_login login(drive, password);
        ASSERT_EQ(fs_mkdir(long_name.c_str()), 0);
        for (int level = 0; level <= FS_MAX_DEPTH; level++) {
            deep += (deep.empty() ? "" : "/") + std::string("d");
            ASSERT_EQ(fs_mkdir(deep.c_str()), 0) << level;
        }
    }
    run_result r = vl({"check", drive});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(long_name + ": the name is longer than 255 bytes"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("deeper than 256 folder levels"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("2 entries out of the tool's reach"), std::string::npos) << r.err;

    // The tool itself makes neither.
    r = vl({"mkdir", drive, std::string(FS_NAME_MAX_BYTES + 1, 'm')});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("longer than 255 bytes"), std::string::npos) << r.err;
    r = vl({"mkdir", drive, "-p", deep + "/d"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("deeper than 256 folder levels"), std::string::npos) << r.err;
}

TEST_F(check_test, leftovers_and_unused_objects_fail_until_cleaned) {
    std::string object = only_object(false);
    write_file(vault_dir() + "/config.lock", "");
    std::string stray =
        object.substr(0, object.size() - 4) + (object.back() == '0' ? "1111" : "0000");
    fsys::copy_file(object, stray);

    run_result r = vl({"check", drive});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("config.lock: left over by an interrupted write"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("1 unused object"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("no entry names this object"), std::string::npos)
        << "unused objects are counted, not listed: " << r.err;
    EXPECT_NE(r.err.find("--clean removes"), std::string::npos) << r.err;
    r = vl({"check", drive, "--verbose"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(stray + ": no entry names this object"), std::string::npos) << r.err;
    EXPECT_TRUE(exists(stray)) << "check alone changes nothing";

    r = vl({"check", drive, "--clean"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(exists(stray));
    EXPECT_FALSE(exists(vault_dir() + "/config.lock"));
    EXPECT_EQ(vl({"cat", drive, "doc.txt"}).out, std::string(100000, 'd'));
}

// Unused objects and leftover files fail the check unless a write that
// noted it was under way (add, mount) was cut off: then they are what it
// left, the vault is sound and check says so, with what removes them.
TEST_F(check_test, leftovers_of_a_cut_off_write_are_a_note) {
    struct note_case {
        const char *note; // nullptr: none
        int exit_code;
        const char *says;
    };
    const note_case cases[] = {
        {nullptr, 1, "the vault has problems: 0 damaged items, 0 missing items, 1 unused object"},
        {"add", 0,
         "the vault is sound: 0 damaged items, 0 missing items, 1 unused object, 1 leftover "
         "file; left by a 'vaultline add' that was cut off"},
        {"mount", 0, "left by a 'vaultline mount' that was cut off ('vaultline check "},
    };
    std::string object = only_object(false);
    std::string stray =
        object.substr(0, object.size() - 4) + (object.back() == '0' ? "1111" : "0000");
    for (const note_case &c : cases) {
        SCOPED_TRACE(c.note ? c.note : "no note");
        fsys::copy_file(object, stray, fsys::copy_options::overwrite_existing);
        if (c.note) {
            ASSERT_EQ(vl({"config", drive, "set", "vaultline.unfinished", c.note}).exit_code, 0);
        }
        write_file(vault_dir() + "/config.lock", "");
        run_result r = vl({"check", drive});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--clean"), std::string::npos) << r.err;
        EXPECT_TRUE(exists(stray)) << "check alone changes nothing";
        r = vl({"check", drive, "--clean"});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_FALSE(exists(stray));
        EXPECT_EQ(vl({"config", drive, "get", "vaultline.unfinished"}).exit_code, 1)
            << "the note goes with its leftovers";
    }
    EXPECT_EQ(vl({"cat", drive, "doc.txt"}).out, std::string(100000, 'd'));
}

// A note stays until check --clean: a later add neither replaces it nor,
// when it ends, removes it, since the leftovers it explains are still there.
TEST_F(check_test, a_later_add_keeps_the_note_of_a_cut_off_mount) {
    only_object(false);
    ASSERT_EQ(vl({"config", drive, "set", "vaultline.unfinished", "mount"}).exit_code, 0);
    write_file(at("later.txt"), "later");
    ASSERT_EQ(vl({"add", drive, at("later.txt")}).exit_code, 0);
    EXPECT_EQ(vl({"config", drive, "get", "vaultline.unfinished"}).out, "mount\n");
}

// An add cut off by a kill leaves its mark in the configuration: the next
// command that changes the vault mentions the leftovers once per command,
// until check --clean has removed them. A finished add leaves no mark.
TEST_F(check_test, an_interrupted_add_is_mentioned_by_the_next_writer) {
    only_object(false);
    EXPECT_EQ(vl({"config", drive, "get", "vaultline.unfinished"}).exit_code, 1) << "add finished";
    ASSERT_EQ(vl({"config", drive, "set", "vaultline.unfinished", "add"}).exit_code, 0);
    const std::string mention = "an earlier 'vaultline add' was cut off and may have left unused "
                                "data: 'vaultline check " +
                                drive + " --clean' removes it";
    run_result r = vl({"mkdir", drive, "made"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find(mention), std::string::npos) << r.err;
    EXPECT_EQ(vl({"ls", drive}).err, "") << "readers do not mention it";
    r = vl({"check", drive, "--clean"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find(mention), std::string::npos) << r.err;
    r = vl({"mkdir", drive, "made again"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// rm records its deletions before it deletes their data: killed in between,
// it leaves unused data that check explains by the note rm made.
TEST_F(check_test, a_killed_rm_leaves_a_note) {
    if (access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    init_vault();
    write_file(at("tree/a.txt"), "a");
    write_file(at("tree/b.txt"), "b");
    ASSERT_EQ(vl({"add", drive, at("tree")}).exit_code, 0);
    run_options kill_at_first_delete;
    kill_at_first_delete.wrapper = {"/usr/bin/strace",
                                    "-f",
                                    "-qq",
                                    "-o",
                                    "/dev/null",
                                    "-e",
                                    "trace=unlink",
                                    "-e",
                                    "inject=unlink:signal=SIGKILL:when=1"};
    run_result r = vl({"rm", drive, "tree", "-r"}, kill_at_first_delete);
    ASSERT_NE(r.exit_code, 0) << "killed";
    EXPECT_EQ(vl({"ls", drive}).out, "") << "the deletions were recorded";
    r = vl({"check", drive});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("left by a 'vaultline rm' that was cut off"), std::string::npos) << r.err;
}

// A folder whose index is lost is damage: ls says so instead of showing it
// empty, check names it, and --clean keeps its files' data.
TEST_F(check_test, lost_folder_index_is_named_and_nothing_is_cleaned) {
    std::string index = only_object(true);
    write_file(at("inside.txt"), "in the folder");
    ASSERT_EQ(vl({"add", drive, at("inside.txt"), "--to", "folder"}).exit_code, 0);
    fsys::remove(index);
    std::vector<std::string> objects = object_files();
    ASSERT_EQ(objects.size(), 1u) << "the file's data";

    for (const std::vector<std::string> &ls : {std::vector<std::string>{"ls", drive, "folder"},
                                               std::vector<std::string>{"ls", drive, "-R"}}) {
        run_result r = vl(ls);
        EXPECT_EQ(r.exit_code, 1) << ls.back();
        EXPECT_NE(r.err.find("folder: the folder's index is missing"), std::string::npos) << r.err;
    }
    run_result r = vl({"check", drive, "--clean"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("folder/: the folder's index is missing"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing removed: the vault is damaged"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("--clean removes"), std::string::npos) << r.err;
    EXPECT_EQ(object_files(), objects);
}

} // namespace
