// When the mount commits its open batch of changes (fs_sync): soon after
// the changes stop, so that an idle mount holds nothing uncommitted, and at
// the latest a fixed time after the first change not yet committed, so that
// a mount changed without pause still commits regularly.
//
// The clock is given in milliseconds by the caller, so the tests step
// through it without waiting; the mount's commit thread asks on the
// monotonic clock several times per idle time.
#ifndef FUSE_COMMIT_SCHEDULE_H
#define FUSE_COMMIT_SCHEDULE_H

#include <atomic>
#include <chrono>
#include <cstdint>

namespace vault_fs {

// No change for this long: the batch is committed.
constexpr std::chrono::milliseconds commit_when_idle_for{500};
// Changes without a pause: committed at the latest this long after the
// first one not yet committed.
constexpr std::chrono::milliseconds commit_at_most_after{2000};

// CLOCK_MONOTONIC in milliseconds.
int64_t monotonic_milliseconds();

class commit_schedule {
  public:
    // A change was made at now.
    void changed(int64_t now);
    // Whether a commit is due at now: something is uncommitted and either
    // nothing changed for commit_when_idle_for or the oldest uncommitted
    // change is commit_at_most_after old. After a failed commit, the next
    // try is due commit_at_most_after later (a full drive is not asked
    // again every moment).
    bool due(int64_t now) const;
    // A commit succeeded: it holds every change made so far (changes and
    // commits take turns under the mount's gate).
    void committed();
    // A commit failed at now: the changes stay uncommitted.
    void failed(int64_t now);
    bool pending() const { return first_uncommitted_ >= 0; }

  private:
    std::atomic<int64_t> first_uncommitted_{-1}; // -1: nothing uncommitted
    std::atomic<int64_t> last_change_{-1};
    std::atomic<int64_t> failed_at_{-1}; // -1: the last commit did not fail
};

} // namespace vault_fs

#endif
