// fs_set_time: the time an entry shows is set, kept on the drive, and
// nothing else of the entry changes; bad paths fail with their errno.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "vault_fixture.h"

namespace {

using test::VaultTest;

class EntryTime : public VaultTest {
  protected:
    // The listing record of the entry at path (in its folder), or a record
    // with type 0 when the folder does not list it.
    static fs_dirent entry_of(const std::string &folder, const std::string &name) {
        fs_dirent found = {};
        fs_dir *d = fs_opendir(folder.c_str());
        EXPECT_NE(d, nullptr) << folder;
        while (fs_dirent *e = d ? fs_readdir(d) : nullptr)
            if (name == e->name)
                found = *e;
        fs_closedir(d);
        return found;
    }
};

TEST_F(EntryTime, SetsTheTimeOfFilesAndFoldersAndKeepsIt) {
    ASSERT_EQ(fs_mkdir("docs"), 0);
    ASSERT_EQ(fs_mkdir("docs/inner"), 0);
    test::write_vault_file("top.txt", "top");
    test::write_vault_file("docs/inner/deep.txt", std::string(70000, 'd'));
    struct {
        const char *path; // as given
        const char *folder, *name;
        int64_t time;
    } cases[] = {
        {"top.txt", "", "top.txt", 1000000000},
        {"docs/inner/deep.txt", "docs/inner", "deep.txt", 1700000000},
        {"DOCS/Inner/DEEP.TXT", "docs/inner", "deep.txt", 1700000001}, // letter case ignored
        {"docs", "", "docs", 946684800},
        {"docs/inner/", "docs", "inner", -86400}, // before 1970
        {"/top.txt", "", "top.txt", INT64_C(4102444800)},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(fs_set_time(c.path, c.time), 0) << c.path << ": " << strerror(errno);
        EXPECT_EQ(entry_of(c.folder, c.name).time, c.time) << c.path;
    }
    remount("secret-pass");
    EXPECT_EQ(entry_of("", "top.txt").time, INT64_C(4102444800));
    EXPECT_EQ(entry_of("docs/inner", "deep.txt").time, 1700000001);
    EXPECT_EQ(entry_of("", "docs").time, 946684800);
    EXPECT_EQ(entry_of("docs", "inner").time, -86400);
    // Only the time changed.
    fs_dirent deep = entry_of("docs/inner", "deep.txt");
    EXPECT_EQ(deep.type, FS_DIRENT_FILE);
    EXPECT_EQ(deep.size, 70000u);
    EXPECT_EQ(test::read_vault_file("docs/inner/deep.txt"), std::string(70000, 'd'));
    EXPECT_EQ(test::read_vault_file("top.txt"), "top");
    EXPECT_EQ(entry_of("docs", "inner").type, FS_DIRENT_DIR);
    EXPECT_EQ(test::list_names("docs/inner"), std::vector<std::string>{"deep.txt"});
}

TEST_F(EntryTime, InABatchReachesTheDriveWithIt) {
    test::write_vault_file("f", "data");
    ASSERT_EQ(fs_set_batched(1), 0);
    ASSERT_EQ(fs_set_time("f", 1234567890), 0);
    EXPECT_EQ(entry_of("", "f").time, 1234567890);
    ASSERT_EQ(fs_set_batched(0), 0);
    remount("secret-pass");
    EXPECT_EQ(entry_of("", "f").time, 1234567890);
}

TEST_F(EntryTime, BadPathsFailAndChangeNothing) {
    test::write_vault_file("file", "x");
    int64_t before = entry_of("", "file").time;
    struct {
        const char *path;
        int error;
    } cases[] = {
        {"", EINVAL},        // the root has no entry
        {"/", EINVAL},       // the root, spelled as a path
        {"missing", ENOENT}, // no such file
        {"no/such", ENOENT}, // no such folder
        {"file/x", ENOENT},  // a file is no folder
        {"file?1", ENOENT},  // the hidden part of a large file
        {"../file", EINVAL}, // above the root
        {nullptr, EINVAL},   // no path at all
    };
    for (const auto &c : cases) {
        errno = 0;
        EXPECT_EQ(fs_set_time(c.path, 42), -1) << (c.path ? c.path : "NULL");
        EXPECT_EQ(errno, c.error) << (c.path ? c.path : "NULL");
    }
    EXPECT_EQ(entry_of("", "file").time, before);
    fs_umount();
    EXPECT_EQ(fs_set_time("file", 42), -1) << "no vault mounted";
}

} // namespace
