// One side's answers as a job asks them: VaultNames, which answers whether
// vault paths exist from each folder's names read once, against the
// vault's own lookups, in a vault made in the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/side.h"
#include "fs/fs.h"

using namespace app;

namespace fsys = std::filesystem;

namespace {

constexpr const char *kPassword = "correct horse";

class Side : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/side-test-XXXXXX";
        root_ = mkdtemp(tmpl);
        ASSERT_EQ(fs_mount(root_.c_str()), ENOENT);
        ASSERT_EQ(fs_mkfs(kPassword, "hint"), 0);
    }
    void TearDown() override {
        fs_umount();
        fsys::remove_all(root_);
    }
    static void File(const std::string &path) {
        int fd = fs_open(path.c_str(), FS_MODE_WRITE, 1);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(fs_write(fd, "x", 1), 1);
        ASSERT_EQ(fs_close(fd), 0) << path;
    }
    static void Folder(const std::string &path) { ASSERT_EQ(fs_mkdir(path.c_str()), 0) << path; }

    std::string root_;
};

TEST_F(Side, VaultNamesAnswerAsTheVaultDoes) {
    Folder("docs");
    File("docs/Report.TXT");
    Folder("docs/Old");
    File("top.txt");
    VaultNames names;
    // Enough names of one folder that its listing answers the later ones.
    for (const char *path : {"docs/new.txt", "docs/report.txt", "docs/old", "docs/OLD/",
                             "docs/other", "top.txt", "TOP.TXT", "missing/x", "docs/Old/x"}) {
        EXPECT_EQ(names.Exists(path), SideExists({path, false})) << path;
    }
    EXPECT_TRUE(names.Exists("docs/REPORT.txt"));
    EXPECT_FALSE(names.Exists("docs/newer.txt"));
}

// A name asked about and then written is seen when asked about again,
// under its own name or in other letter case, though its folder was read
// before it was written.
TEST_F(Side, VaultNamesSeeWhatTheCallerWroteAfterAsking) {
    Folder("t");
    File("t/first.txt");
    VaultNames names;
    EXPECT_TRUE(names.Exists("t/first.txt"));
    EXPECT_FALSE(names.Exists("t/Sub")); // the folder is read here
    Folder("t/Sub");
    EXPECT_FALSE(names.Exists("t/b.txt"));
    File("t/b.txt");
    EXPECT_TRUE(names.Exists("t/sub"));
    EXPECT_TRUE(names.Exists("t/B.TXT"));
    EXPECT_TRUE(names.Exists("t/b.txt"));
}

// What landed without being asked about (files written by other threads)
// is seen after Forget, and when the walk comes back to a folder it left.
TEST_F(Side, VaultNamesReadAFolderAgainAfterForgetOrLeavingIt) {
    Folder("a");
    Folder("b");
    VaultNames names;
    EXPECT_FALSE(names.Exists("a/1"));
    EXPECT_FALSE(names.Exists("a/2")); // a is read here
    File("a/3");
    names.Forget();
    EXPECT_TRUE(names.Exists("a/3"));
    EXPECT_FALSE(names.Exists("a/4"));
    File("a/5");
    EXPECT_FALSE(names.Exists("b/1")); // a is left
    EXPECT_FALSE(names.Exists("b/2"));
    EXPECT_TRUE(names.Exists("a/5"));
    EXPECT_FALSE(names.Exists("a/6"));
}

// A listing holds names up to a length; a longer one is looked up in the
// vault, so an entry of a long name is never taken for a free name.
TEST_F(Side, VaultNamesFindNamesLongerThanAListingHolds) {
    Folder("long");
    const std::string name(sizeof(fs_dirent::name) + 20, 'n');
    File("long/" + name);
    VaultNames names;
    EXPECT_FALSE(names.Exists("long/short"));
    EXPECT_FALSE(names.Exists("long/other")); // the folder is read here
    EXPECT_TRUE(names.Exists("long/" + name));
    EXPECT_FALSE(names.Exists("long/" + std::string(sizeof(fs_dirent::name) - 1, 'n')));
}

} // namespace
