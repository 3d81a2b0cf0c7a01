/*
 * Holds an exclusive flock through the descriptor kept in fd_, where -1 means nothing is held.
 */
#include "instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "host.h"

namespace os {

instance_lock::result instance_lock::acquire(const std::string &folder, const std::string &name) {
    // Without this, a repeated acquire on the same file would meet this object's own flock and
    // report already_running.
    release();
    std::string path = folder + "/" + name + ".lock";
    int fd = os_host.open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return failed;
    if (os_host.flock(fd, LOCK_EX | LOCK_NB) < 0) {
        int saved = errno;
        os_host.close(fd);
        errno = saved;
        return saved == EWOULDBLOCK ? already_running : failed;
    }
    fd_ = fd;
    return acquired;
}

void instance_lock::release() {
    if (fd_ >= 0)
        os_host.close(fd_); // closing drops the lock
    fd_ = -1;
}

} // namespace os
