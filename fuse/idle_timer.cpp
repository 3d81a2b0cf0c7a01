/*
 * Decides when an unused mount is unmounted: check compares the given time with the shared
 * activity record and calls unmount_ until it once returns true, which unmounted_ then remembers.
 */
#include "idle_timer.h"

#include <ctime>

namespace vault_fs {

int64_t monotonic_seconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec;
}

idle_watch::idle_watch(const mount_activity &activity, int64_t limit_seconds,
                       std::function<bool()> unmount)
    : activity_(activity), limit_(limit_seconds), unmount_(std::move(unmount)) {}

bool idle_watch::check(int64_t now) {
    if (unmounted_)
        return true;
    // With a limit of 1800 and the last use at 1000, 2799 is too early and 2800 is idle.
    bool idle = now - activity_.last_used >= limit_ && activity_.open_handles == 0;
    if (idle)
        unmounted_ = unmount_();
    return unmounted_;
}

} // namespace vault_fs
