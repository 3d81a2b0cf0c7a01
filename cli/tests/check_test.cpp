// check on a sound vault and on damaged ones.
#include <filesystem>
#include <fstream>
#include <functional>

#include "cli_fixture.h"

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

TEST_F(check_test, damaged_file_is_refused_by_cat_and_get) {
    std::string object = only_object(false);
    flip_byte(object, fsys::file_size(object) / 2);
    run_result r = vl({"cat", drive, "doc.txt"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("doc.txt: damaged"), std::string::npos) << r.err;
    fsys::create_directory(at("out"));
    r = vl({"get", drive, "doc.txt", "--to", at("out")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(fsys::is_empty(at("out"))) << "no partial file is left";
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
