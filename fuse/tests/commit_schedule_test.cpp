// When the open batch is committed, stepped through on a made-up clock
// (milliseconds): soon after the changes stop, and regularly while they
// go on without a pause.
#include <gtest/gtest.h>

#include <vector>

#include "commit_schedule.h"

using namespace vault_fs;

namespace {

// The times below are mostly sums with these two. The fixed ones need idle above 100 and ceiling
// above 1300: at 2300 the last change is 100 old and the first 1300, and neither may make the
// batch due.
constexpr int64_t idle = commit_when_idle_for.count();
constexpr int64_t ceiling = commit_at_most_after.count();

} // namespace

TEST(CommitSchedule, DueAfterAnIdlePauseOrTheCeiling) {
    struct {
        const char *what;
        std::vector<int64_t> changes;
        int64_t now;
        bool due;
    } cases[] = {
        {"nothing changed", {}, 100000, false},
        {"just changed", {1000}, 1000, false},
        {"changed, not yet idle long enough", {1000}, 1000 + idle - 1, false},
        {"changed, then idle", {1000}, 1000 + idle, true},
        {"the idle time counts from the last change", {1000, 1400}, 1000 + idle, false},
        {"idle after the last change", {1000, 1400}, 1400 + idle, true},
        {"changes without a pause reach the ceiling",
         {1000, 1300, 1600, 1900, 2200, 2500, 2800, 3000},
         1000 + ceiling,
         true},
        {"below the ceiling while changing", {1000, 1300, 1600, 1900, 2200}, 2300, false},
    };
    for (const auto &c : cases) {
        commit_schedule s;
        for (int64_t t : c.changes)
            s.changed(t);
        EXPECT_EQ(s.due(c.now), c.due) << c.what;
        // due may be false while pending is true: pending tells only whether a change is
        // uncommitted.
        EXPECT_EQ(s.pending(), !c.changes.empty()) << c.what;
    }
}

TEST(CommitSchedule, ACommitClearsWhatItHeldOnly) {
    commit_schedule s;
    s.changed(1000);
    ASSERT_TRUE(s.due(1000 + idle));
    s.committed();
    EXPECT_FALSE(s.pending());
    EXPECT_FALSE(s.due(1000 + 10 * ceiling)) << "nothing changed since the commit";
    // The ceiling counts from the first change after the commit.
    s.changed(50000);
    // Steps of half the idle time keep the idle pause from being reached, so only the ceiling can
    // make the batch due.
    for (int64_t t = 50000; t < 50000 + ceiling; t += idle / 2) {
        s.changed(t);
        EXPECT_FALSE(s.due(t)) << t;
    }
    // The last change is at most idle / 2 old here, so this is the ceiling at work.
    EXPECT_TRUE(s.due(50000 + ceiling));
}

TEST(CommitSchedule, AFailedCommitIsTriedAgainAfterTheCeilingNotAtOnce) {
    commit_schedule s;
    s.changed(1000);
    s.failed(1000 + idle);
    EXPECT_TRUE(s.pending()) << "the changes are kept";
    // The idle pause since the change at 1000 is over, yet the failure holds the next try back
    // until a full ceiling after the failure itself.
    EXPECT_FALSE(s.due(1000 + idle + 1));
    EXPECT_FALSE(s.due(1000 + idle + ceiling - 1));
    EXPECT_TRUE(s.due(1000 + idle + ceiling));
    s.committed();
    s.changed(90000);
    EXPECT_TRUE(s.due(90000 + idle)) << "a success ends the slower retries";
}
