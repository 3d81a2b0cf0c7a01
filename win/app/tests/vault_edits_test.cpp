// A new folder and a rename in the vault pane, without windows: the
// message each outcome shows, a rename that changes only letter case, and
// a drive too full to record the change.
#include <gtest/gtest.h>

#include <cerrno>

#include "fs/fs.h"
#include "fs/tests/fault_host.h"
#include "fs/tests/vault_fixture.h"
#include "win/app/computer_files.h"
#include "win/app/typed_names.h"
#include "win/app/vault_edits.h"

using namespace app;
using namespace winapp;

namespace {

// Gives each test a fresh drive with a new vault whose docs folder holds report.txt and other.txt.
// The mount is expected to answer ENOENT because the drive has no vault yet; fs_mkfs then makes
// one there.
class VaultEdits : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(fs_mount(drive_.str().c_str()), ENOENT);
        ASSERT_EQ(fs_mkfs("correct horse", nullptr), 0);
        ASSERT_EQ(fs_mkdir("docs"), 0);
        test::write_vault_file("docs/report.txt", "report");
        test::write_vault_file("docs/other.txt", "other");
    }
    void TearDown() override { fs_umount(); }
    static FileEntry Entry(const std::string &path, bool folder) {
        FileEntry e;
        e.fullPath = path;
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so "docs" keeps its whole
        // name; "docs/report.txt" gives "report.txt".
        e.name = path.substr(path.rfind('/') + 1);
        e.isDirectory = folder;
        e.onComputer = 0;
        return e;
    }
    // The names of a vault folder as the core lists them.
    static std::vector<std::string> Names(const char *folder) {
        std::vector<std::string> names;
        fs_dir *d = fs_opendir(folder);
        // A folder that cannot be opened gives an empty list, which then differs from the expected
        // names.
        while (fs_dirent *e = d ? fs_readdir(d) : nullptr)
            names.push_back(e->name);
        fs_closedir(d);
        // Byte order puts capitals before small letters, so "REPORT.TXT" comes before "other.txt";
        // the expected lists rely on it.
        std::sort(names.begin(), names.end());
        return names;
    }
    test::temp_dir drive_;
};

} // namespace

TEST_F(VaultEdits, RenameTable) {
    struct Case {
        const char *path;
        bool folder;
        const char *typed;
        int message;
        std::vector<std::string> after; // the names in docs
    };
    // The rows run in order on one vault, so each path is the name the rows before it left. A
    // typed name without the extension keeps the old one: "Report" gives "Report.txt", and "other"
    // becomes "other.txt", which is taken.
    const Case cases[] = {
        {"docs/report.txt", false, "Report", 0, {"Report.txt", "other.txt"}},
        {"docs/Report.txt", false, "REPORT.TXT", 0, {"REPORT.TXT", "other.txt"}},
        {"docs/REPORT.TXT", false, "other", kMsgNameExists, {"REPORT.TXT", "other.txt"}},
        {"docs/REPORT.TXT", false, "a?b", kMsgNameInvalid, {"REPORT.TXT", "other.txt"}},
        {"docs/REPORT.TXT", false, "REPORT.TXT", 0, {"REPORT.TXT", "other.txt"}},
        {"docs/other.txt", false, "moved", 0, {"REPORT.TXT", "moved.txt"}},
    };
    for (const Case &c : cases) {
        std::string name;
        EXPECT_EQ(RenameVaultItem(Entry(c.path, c.folder), c.typed, &name), c.message)
            << c.path << " -> " << c.typed;
        // The listing is compared after refused renames too, so a refusal that still changed the
        // folder would show.
        EXPECT_EQ(Names("docs"), c.after) << c.path << " -> " << c.typed;
    }
    EXPECT_EQ(test::read_vault_file("docs/REPORT.TXT"), "report");
    std::string name;
    EXPECT_EQ(RenameVaultItem(Entry("docs", true), "DOCS", &name), 0);
    // One name at the root shows that the change of case renamed the folder and left no second one
    // beside it.
    EXPECT_EQ(Names(""), (std::vector<std::string>{"DOCS"}));
    EXPECT_EQ(test::read_vault_file("DOCS/moved.txt"), "other");
}

// A drive that cannot take the change says so (the user can free space);
// nothing changes.
TEST_F(VaultEdits, AFullDriveIsNamedAndNothingChanges) {
    EXPECT_EQ(MakeVaultFolder("docs", "other.txt"), kMsgNameExists);
    {
        // Writes fail with ENOSPC until this scope ends; the same MakeVaultFolder call succeeds
        // after it.
        test::fault_injector full(test::CALL_WRITE, 0, ENOSPC, true);
        EXPECT_EQ(MakeVaultFolder("docs", "new"), kMsgVaultFull);
        std::string name;
        EXPECT_EQ(RenameVaultItem(Entry("docs/report.txt", false), "renamed", &name),
                  kMsgVaultFull);
        EXPECT_EQ(RenameVaultItem(Entry("docs/report.txt", false), "REPORT", &name), kMsgVaultFull);
    }
    EXPECT_EQ(Names("docs"), (std::vector<std::string>{"other.txt", "report.txt"}));
    EXPECT_EQ(MakeVaultFolder("docs", "new"), 0);
    EXPECT_EQ(Names("docs"), (std::vector<std::string>{"new", "other.txt", "report.txt"}));
}
