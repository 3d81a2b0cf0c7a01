// Folder listings: read once, found by any spelling, dropped on change.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "drive_limits.h"
#include "folder_listings.h"

using namespace vault_fs;

namespace {

struct FolderListings : ::testing::Test {
    // Calls of the reader, counted under the spelling it was given.
    std::map<std::string, int> reads;
    folder_listings listings{[this](const std::string &folder, std::vector<entry_info> &out) {
        reads[folder]++;
        if (folder == "missing")
            return ENOENT;
        // Each folder but missing holds the same two entries, so the tests differ only in the
        // paths they ask for.
        out.push_back({"Notes.md", false, 12, 100});
        out.push_back({"Sub", true, 0, 200});
        return 0;
    }};
};

} // namespace

TEST_F(FolderListings, ReadsAFolderOnceAndFindsAnySpelling) {
    int err = 0;
    auto a = listings.get("Docs", &err);
    // The second spelling has to be answered from the listing kept under the first.
    auto b = listings.get("docs", &err);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(reads["Docs"], 1);
    const entry_info *e = b->find("NOTES.MD");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "Notes.md");
    EXPECT_EQ(e->size, 12u);
    // A lookup needs the whole name: the stem without its extension is no match.
    EXPECT_EQ(b->find("notes"), nullptr);
}

TEST_F(FolderListings, ForgettingReadsAgain) {
    int err = 0;
    listings.get("a", &err);
    listings.get("a/b", &err);
    listings.get("ab", &err);
    // A covers a and a/b in another letter case; ab merely starts with the same letter and stays,
    // so its count remains 1.
    listings.forget_below("A");
    listings.get("a", &err);
    listings.get("a/b", &err);
    listings.get("ab", &err);
    EXPECT_EQ(reads["a"], 2);
    EXPECT_EQ(reads["a/b"], 2);
    EXPECT_EQ(reads["ab"], 1);
    listings.forget("ab");
    listings.get("ab", &err);
    EXPECT_EQ(reads["ab"], 2);
}

TEST_F(FolderListings, AFailureIsPassedOnAndNotKept) {
    int err = 0;
    EXPECT_EQ(listings.get("missing", &err), nullptr);
    EXPECT_EQ(err, ENOENT);
    // Had the failure been kept, the reader would not be called this second time.
    listings.get("missing", &err);
    EXPECT_EQ(reads["missing"], 2);
}

TEST(DriveLimits, TheFatFamilyTakesFilesUpTo4GiB) {
    // The shift starts from uint64_t, as 1 << 32 does not fit an int.
    const uint64_t four_gib = uint64_t{1} << 32;
    struct {
        const char *type;
        uint64_t size;
        int error;
    } cases[] = {
        {"vfat", four_gib, 0},      {"vfat", four_gib + 1, EFBIG},  {"msdos", four_gib + 1, EFBIG},
        {"exfat", four_gib + 1, 0}, {"ext4", uint64_t{5} << 40, 0}, {"ntfs3", four_gib * 2, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(file_size_error(c.size, largest_file_for(c.type)), c.error)
            << c.type << " " << c.size;
}

// df shows Used as blocks - bfree and Avail as bavail: a drive that keeps
// a reserve for the administrator has fewer blocks available than unused.
TEST(DriveLimits, StatfsReportsTheDrivesSpaceInBlocks) {
    struct statvfs v;
    // The extra 100 bytes fill no block: 41060 / 4096 is rounded down to 10.
    fill_statvfs(10 * 4096 + 100, 12 * 4096, 50 * 4096, &v);
    EXPECT_EQ(v.f_bsize, 4096u);
    EXPECT_EQ(v.f_blocks, 50u);
    EXPECT_EQ(v.f_bavail, 10u);
    EXPECT_EQ(v.f_bfree, 12u);
    EXPECT_EQ(v.f_namemax, 255u);
}

TEST(DriveLimits, SpaceIsLowBelowTheThresholdOnly) {
    EXPECT_TRUE(space_is_low(0));
    // 60 << 10 is 61440 bytes, or 60 KiB.
    EXPECT_TRUE(space_is_low(60 << 10));
    EXPECT_TRUE(space_is_low(low_space_below - 1));
    EXPECT_FALSE(space_is_low(low_space_below));
    EXPECT_FALSE(space_is_low(uint64_t{1} << 40));
}
