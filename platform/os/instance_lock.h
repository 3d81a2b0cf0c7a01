// One running copy of a program per user: a lock file in the user's
// runtime folder held with flock for the life of the process. The kernel
// drops the lock when the process ends, however it ends, so a crashed
// instance never blocks the next start.
#ifndef PLATFORM_OS_INSTANCE_LOCK_H
#define PLATFORM_OS_INSTANCE_LOCK_H

#include <string>

namespace os {

class instance_lock {
  public:
    enum result { acquired, already_running, failed };

    instance_lock() = default;
    ~instance_lock() { release(); }
    instance_lock(const instance_lock &) = delete;
    instance_lock &operator=(const instance_lock &) = delete;

    // Takes the lock "<folder>/<name>.lock". failed leaves errno.
    result acquire(const std::string &folder, const std::string &name);
    void release();

  private:
    int fd_ = -1;
};

} // namespace os

#endif
