// Renaming vault entries: a change of letter case only goes through a
// spare name, a name held by another entry (in any letter case) is refused,
// in a vault made in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/side_tree.h"
#include "app/vault_rename.h"
#include "fs/fs.h"

using namespace app;

namespace fsys = std::filesystem;

namespace {

// Builds a throwaway vault in a new temporary directory for each test, holding three one-byte
// files and a nested folder under docs. The first test runs a table of renames against it and
// compares the result, errno and the whole folder listing after each one. The second checks only
// how pairs of paths are classified.
class VaultRename : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rename-test-XXXXXX";
        root_ = mkdtemp(tmpl);
        // ENOENT is the expected answer, as the new directory holds no vault yet. fs_mkfs takes no
        // path, so this call has to come first to name the root.
        ASSERT_EQ(fs_mount(root_.c_str()), ENOENT);
        ASSERT_EQ(fs_mkfs("pass word", "hint"), 0);
        ASSERT_EQ(fs_mkdir("docs"), 0);
        // sub.renaming-0 occupies the first spare name for docs/sub, so the later change to SUB
        // must get past it and leave it in place.
        for (const char *path : {"docs/report.txt", "docs/other.txt", "docs/sub.renaming-0"}) {
            int fd = fs_open(path, FS_MODE_WRITE, 1);
            ASSERT_GE(fd, 0) << path;
            ASSERT_EQ(fs_write(fd, "x", 1), 1);
            ASSERT_EQ(fs_close(fd), 0);
        }
        ASSERT_EQ(fs_mkdir("docs/sub"), 0);
        ASSERT_EQ(fs_mkdir("docs/sub/inner"), 0);
    }
    void TearDown() override {
        // Runs even when an assertion in SetUp failed; unmounting comes before the files beneath
        // are deleted.
        fs_umount();
        fsys::remove_all(root_);
    }
    static std::vector<std::string> Names(const std::string &folder) {
        FileEntryList list;
        SideListDir(list, folder, false, false);
        std::vector<std::string> names;
        for (const auto &e : list)
            names.push_back(e->name);
        // Capitals sort before small letters, so Report.TXT precedes other.txt; the expected lists
        // must be written in this order.
        std::sort(names.begin(), names.end()); // byte order, not the index's
        return names;
    }
    std::string root_;
};

TEST_F(VaultRename, CaseOnlyThroughASpareNameOthersNeverOverAnEntry) {
    using V = std::vector<std::string>;
    struct Case {
        const char *from, *to;
        int result, error;
        // The complete content of docs, so a spare name left behind would fail the comparison too.
        V after;
    } const cases[] = {
        {"/docs/report.txt",
         "/docs/Report.TXT",
         0,
         0,
         {"Report.TXT", "other.txt", "sub", "sub.renaming-0"}},
        {"/docs/Report.TXT",
         "/docs/Report.TXT",
         0,
         0,
         {"Report.TXT", "other.txt", "sub", "sub.renaming-0"}},
        {"/docs/Report.TXT",
         "/docs/OTHER.txt",
         -1,
         EEXIST,
         {"Report.TXT", "other.txt", "sub", "sub.renaming-0"}},
        {"/docs/Report.TXT",
         "/docs/other.txt",
         -1,
         EEXIST,
         {"Report.TXT", "other.txt", "sub", "sub.renaming-0"}},
        // The first spare name is taken: the next one serves.
        {"/docs/sub", "/docs/SUB", 0, 0, {"Report.TXT", "SUB", "other.txt", "sub.renaming-0"}},
        {"/docs/missing",
         "/docs/MISSING",
         -1,
         ENOENT,
         {"Report.TXT", "SUB", "other.txt", "sub.renaming-0"}},
        {"/docs/other.txt",
         "/docs/summary.txt",
         0,
         0,
         {"Report.TXT", "SUB", "sub.renaming-0", "summary.txt"}},
    };
    // Rows build on each other: the second needs the Report.TXT made by the first, so reordering
    // them changes the expected lists.
    for (const Case &c : cases) {
        // Keeps an EEXIST from an earlier row from passing as this row's error.
        errno = 0;
        EXPECT_EQ(RenameVaultEntry(c.from, c.to), c.result) << c.from << " -> " << c.to;
        if (c.result < 0)
            EXPECT_EQ(errno, c.error) << c.from << " -> " << c.to;
        EXPECT_EQ(Names("docs"), c.after) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(Names("docs/SUB"), V{"inner"}) << "a folder keeps what it holds";
}

// Identical paths do not count as case-only, nor does a change of folder, even if the names differ
// only in case.
TEST_F(VaultRename, WhatCountsAsCaseOnly) {
    struct Case {
        const char *from, *to;
        bool caseOnly;
    } const cases[] = {
        {"/docs/a.txt", "/docs/A.TXT", true},  {"a.txt", "A.txt", true},
        {"/docs/a.txt", "/docs/a.txt", false}, {"/docs/a.txt", "/other/A.txt", false},
        {"/docs/a.txt", "/docs/b.txt", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsCaseOnlyRename(c.from, c.to), c.caseOnly) << c.from << " -> " << c.to;
}

} // namespace
