// Unmounting a mount that nobody uses (the mount command's --idle MINUTES).
//
// The operations record in mount_activity when the mount was last used and
// how many files are open. At every check, idle_watch asks for the unmount
// once the mount has gone unused for the whole limit with no file open. The
// unmount may still be refused (fusermount refuses while a program has its
// current folder inside); the next check tries again. Once an unmount has
// been accepted nothing more is asked.
//
// idle_watch is given the time and the unmount, so its tests step through
// hours without waiting; a periodic_thread calls it on the monotonic clock.
#ifndef FUSE_IDLE_TIMER_H
#define FUSE_IDLE_TIMER_H

#include <atomic>
#include <cstdint>
#include <functional>

namespace vault_fs {

// CLOCK_MONOTONIC in whole seconds: the clock of mount_activity.
int64_t monotonic_seconds();

struct mount_activity {
    std::atomic<int> open_handles{0};
    std::atomic<int64_t> last_used{0}; // monotonic_seconds() of the last operation
};

class idle_watch {
  public:
    idle_watch(const mount_activity &activity, int64_t limit_seconds,
               std::function<bool()> unmount);
    // One check at time now; true once the unmount has been accepted.
    bool check(int64_t now);

  private:
    const mount_activity &activity_;
    int64_t limit_;
    std::function<bool()> unmount_;
    bool unmounted_ = false;
};

} // namespace vault_fs

#endif
