/*
 * Checks the path helpers, the volume-kind lookup and the byte-size text against fixed inputs and
 * their expected answers. The tests share no state, so they can run in any order. The longer ones
 * loop over a local table and print the row's input when it fails, so a new case is one more row.
 */
#include <gtest/gtest.h>

#include "app/drive_info.h"
#include "app/paths.h"

using namespace app;

TEST(Paths, NamesPartsAndJoins) {
    EXPECT_EQ(JoinPath("a", "b"), "a/b");
    EXPECT_EQ(JoinPath("a/", "b"), "a/b");
    EXPECT_EQ(JoinPath("C:\\x\\", "b"), "C:\\x\\b");
    EXPECT_EQ(JoinPath("/home/me", "b"), "/home/me/b");
    EXPECT_EQ(PathFileName("a\\b/c\\d.txt"), "d.txt");
    EXPECT_EQ(PathFileName("plain"), "plain");
    // The split is at the last separator of either kind, here the backslash, and the earlier slash
    // is kept as written.
    EXPECT_EQ(PathParent("a/b\\c"), "a/b");
    EXPECT_EQ(PathParent("plain"), "");
    EXPECT_EQ(PathExtension("dir/report.tar.gz"), ".gz");
    EXPECT_EQ(PathExtension("dir.d/README"), "") << "a dot in a folder name is no extension";
    EXPECT_EQ(PathExtension(".profile"), ".profile");
}

TEST(Paths, SamePathComparesComponents) {
    struct {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"/home/me/docs", "/home/me/docs", true},
        {"/home/me/docs/", "/home/me/docs", true},
        {"\\home\\me\\docs\\", "/home/me/docs", true},
        {"a//b", "a/b", true},
        {"ab/c", "a/bc", false},
        {"/home/Me", "/home/me", false},
        {"/a", "a", false},
        {"a/b", "a/b/c", false},
    };
    // IsSamePath answers 0 for equal paths, as strcmp does, hence the comparison with 0 before the
    // flag.
    for (const auto &c : cases)
        EXPECT_EQ(IsSamePath(c.a, c.b) == 0, c.same) << c.a << " vs " << c.b;
}

TEST(Paths, AtOrBelowByComponent) {
    struct {
        const char *inner, *outer;
        bool fold_case, below;
    } cases[] = {
        {"a/b/c", "a/b", false, true}, {"a/b", "a/b", false, true},  {"a/bc", "a/b", false, false},
        {"a", "a/b", false, false},    {"A/B/c", "a/b", true, true}, {"A/B/c", "a/b", false, false},
        {"x/a/b", "a/b", true, false}, {"a/b", "", true, true},
    };
    // The row a/bc in a/b shares leading text but not a whole component, so it is not below. An
    // empty outer path holds a/b.
    for (const auto &c : cases)
        EXPECT_EQ(IsPathAtOrBelow(c.inner, c.outer, c.fold_case), c.below)
            << c.inner << " in " << c.outer << (c.fold_case ? " (any case)" : "");
}

TEST(DriveInfo, OnlyTheFatFamilyIsKindOne) {
    struct {
        const char *type;
        VolumeKind kind;
    } cases[] = {
        {"vfat", kVolumeFat},   {"msdos", kVolumeFat},    {"exfat", kVolumeExFat},
        {"ntfs3", kVolumeNtfs}, {"fuseblk", kVolumeNtfs}, {"ext4", kVolumeOther},
        {"xfs", kVolumeOther},  {"btrfs", kVolumeOther},  {"tmpfs", kVolumeOther},
        {"", kVolumeUnknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VolumeKindOfType(c.type), c.kind) << c.type;
}

TEST(DriveInfo, ByteSizesAsPeopleReadThem) {
    struct {
        uint64_t bytes;
        const char *text;
    } cases[] = {
        {0, "0 bytes"},
        {532, "532 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.00 KB"},
        {1331, "1.29 KB"},
        {10 * 1024 + 1000, "10.9 KB"},
        {1023 * 1024, "1023 KB"},
        {1024 * 1024, "1.00 MB"},
        {2349000, "2.24 MB"},
        {uint64_t(1985) * 1024 * 1024, "1.93 GB"},
        {uint64_t(300) * 1024 * 1024 * 1024 * 1024, "300 TB"},
    };
    // Digits past the third are cut, not rounded: 1331 / 1024 is 1.2998 and reads 1.29, and 11240
    // / 1024 is 10.98 and reads 10.9. Whole units keep four digits, as in 1023 KB.
    for (const auto &c : cases)
        EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
}
