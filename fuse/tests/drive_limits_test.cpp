// What statfs answers for the drive, and when its space counts as low.
#include <gtest/gtest.h>

#include "drive_limits.h"
#include "vault_path.h"

using namespace vault_fs;

TEST(DriveLimits, StatfsKeepsTheReserveApartFromWhatIsAvailable) {
    // df shows Used as blocks - bfree and Avail as bavail: a drive with a
    // reserve for the administrator has fewer available blocks than free.
    struct {
        uint64_t available, unused, total;
    } cases[] = {
        {100 << 20, 150 << 20, 1000 << 20},
        {0, 50 << 20, 1000 << 20},
        {4096, 4096, 8192},
    };
    for (const auto &c : cases) {
        struct statvfs out;
        fill_statvfs(c.available, c.unused, c.total, &out);
        uint64_t unit = out.f_frsize;
        EXPECT_EQ(out.f_blocks * unit, c.total);
        EXPECT_EQ(out.f_bfree * unit, c.unused);
        EXPECT_EQ(out.f_bavail * unit, c.available);
        EXPECT_EQ(out.f_namemax, longest_name());
    }
}

TEST(DriveLimits, SpaceIsLowBelowTheThresholdOnly) {
    EXPECT_TRUE(space_is_low(0));
    EXPECT_TRUE(space_is_low(60 << 10));
    EXPECT_TRUE(space_is_low(low_space_below - 1));
    EXPECT_FALSE(space_is_low(low_space_below));
    EXPECT_FALSE(space_is_low(uint64_t{1} << 40));
}
