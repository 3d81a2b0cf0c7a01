/*
 * Decides from a few atomic timestamps when a commit is due: changed starts the clock, committed
 * clears it, and failed makes due wait for a retry.
 */
#include "commit_schedule.h"

#include <ctime>

namespace vault_fs {

int64_t monotonic_milliseconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

void commit_schedule::changed(int64_t now) {
    int64_t none = -1;
    // Stores now only while the field is -1: changes at 100 and 900 leave it at 100, while
    // last_change_ moves to 900.
    first_uncommitted_.compare_exchange_strong(none, now);
    last_change_ = now;
}

bool commit_schedule::due(int64_t now) const {
    int64_t first = first_uncommitted_;
    if (first < 0)
        return false;
    // A recorded failure overrides both rules below: after one at 5000, nothing is due before
    // 7000, even if changes stop.
    if (int64_t failed = failed_at_; failed >= 0)
        return now - failed >= commit_at_most_after.count();
    return now - last_change_ >= commit_when_idle_for.count() ||
           now - first >= commit_at_most_after.count();
}

void commit_schedule::committed() {
    first_uncommitted_ = -1;
    failed_at_ = -1;
}

void commit_schedule::failed(int64_t now) {
    failed_at_ = now;
}

} // namespace vault_fs
