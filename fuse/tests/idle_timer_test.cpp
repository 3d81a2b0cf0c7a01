// The idle decision of --idle, stepped through on a made-up clock: an
// unused mount is unmounted once the limit has passed, one with an open
// file is not, and a refused unmount is tried again.
#include <gtest/gtest.h>

#include "idle_timer.h"

using namespace vault_fs;

namespace {

constexpr int64_t limit = 30 * 60;

struct IdleWatch : ::testing::Test {
    mount_activity activity;
    int unmount_calls = 0;
    bool unmount_accepted = true; // what fusermount answers
    idle_watch watch{activity, limit, [this] {
                         unmount_calls++;
                         return unmount_accepted;
                     }};

    // What the operations do when a file is opened or closed at t.
    void open_file(int64_t t) {
        activity.last_used = t;
        activity.open_handles++;
    }
    void close_file(int64_t t) {
        activity.last_used = t;
        activity.open_handles--;
    }
};

} // namespace

TEST_F(IdleWatch, UnmountsOnlyWhenUnusedForTheLimitWithNoFileOpen) {
    struct {
        const char *what;
        int64_t last_used, now;
        int open_files;
        bool unmounts;
    } cases[] = {
        {"just mounted", 1000, 1000, 0, false},
        {"one second short of the limit", 1000, 1000 + limit - 1, 0, false},
        {"exactly the limit", 1000, 1000 + limit, 0, true},
        {"long unused", 1000, 1000 + 50 * limit, 0, true},
        {"a file open the whole time", 1000, 1000 + 50 * limit, 1, false},
        {"several files open", 1000, 1000 + 2 * limit, 3, false},
        {"used a moment ago", 1000 + 2 * limit - 5, 1000 + 2 * limit, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        mount_activity a;
        a.last_used = c.last_used;
        a.open_handles = c.open_files;
        int calls = 0;
        idle_watch w(a, limit, [&calls] { return ++calls > 0; });
        EXPECT_EQ(w.check(c.now), c.unmounts);
        EXPECT_EQ(calls, c.unmounts ? 1 : 0);
    }
}

TEST_F(IdleWatch, AFileInUseKeepsTheMountUntilTheLimitHasPassedAfterItsClose) {
    activity.last_used = 0;
    open_file(10);
    for (int64_t t = 15; t <= 10 * limit; t += 15)
        ASSERT_FALSE(watch.check(t)) << "at " << t;
    EXPECT_EQ(unmount_calls, 0);

    int64_t closed = 10 * limit + 7;
    close_file(closed);
    EXPECT_FALSE(watch.check(closed + limit - 1));
    EXPECT_EQ(unmount_calls, 0);
    EXPECT_TRUE(watch.check(closed + limit));
    EXPECT_EQ(unmount_calls, 1);
}

TEST_F(IdleWatch, UseMovesTheDeadline) {
    activity.last_used = 0;
    EXPECT_FALSE(watch.check(limit - 1));
    activity.last_used = limit - 1; // an ls, a read: any operation
    EXPECT_FALSE(watch.check(limit));
    EXPECT_FALSE(watch.check(2 * limit - 2));
    EXPECT_TRUE(watch.check(2 * limit - 1));
}

TEST_F(IdleWatch, ARefusedUnmountIsTriedAtEveryCheckAndAnAcceptedOneEndsThem) {
    activity.last_used = 0;
    unmount_accepted = false; // a shell has its current folder in the mount
    EXPECT_FALSE(watch.check(limit));
    EXPECT_FALSE(watch.check(limit + 15));
    EXPECT_EQ(unmount_calls, 2);

    unmount_accepted = true;
    EXPECT_TRUE(watch.check(limit + 30));
    EXPECT_EQ(unmount_calls, 3);
    EXPECT_TRUE(watch.check(limit + 45));
    EXPECT_EQ(unmount_calls, 3) << "asked again after the unmount was accepted";
}
