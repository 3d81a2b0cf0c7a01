/*
 * Holders exclude one another by creating the same lock file with O_EXCL, and lock_commit renames
 * the finished content into place. A non-empty lock_path marks a held lock; commit and rollback
 * both clear it, so the destructor's rollback then deletes nothing.
 */
#include "lockfile.h"

#include <fcntl.h>

#include <cerrno>

#include "host.h"

lock_file::~lock_file() {
    lock_rollback(this);
}

int lock_create(lock_file *lk, const std::string &path) {
    std::string lock_path = path + lock_suffix;
    int fd = host.open(lock_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Hosts that reject the not-inherited flag get a second try without it.
    if (fd < 0 && errno == EINVAL)
        fd = host.open(lock_path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    // lk is still untouched here, so its destructor cannot delete a lock file held by someone
    // else.
    if (fd < 0)
        return -1;
    lk->fd = fd;
    lk->target = path;
    lk->lock_path = lock_path;
    return 0;
}

int lock_commit(lock_file *lk) {
    if (lk->lock_path.empty()) {
        errno = EBADF;
        return -1;
    }
    int r = 0;
    if (lk->fd >= 0) {
        r = host.fsync(lk->fd);
        int saved = errno;
        // An fsync error takes precedence over a close error in errno.
        if (host.close(lk->fd) < 0 && r == 0)
            r = -1;
        else
            errno = saved;
        lk->fd = -1;
    }
    if (r == 0)
        r = host.rename(lk->lock_path.c_str(), lk->target.c_str());
    if (r < 0) {
        int saved = errno;
        lock_rollback(lk);
        errno = saved;
        return -1;
    }
    // Cleared so that a later rollback cannot unlink a lock another holder has created since.
    lk->lock_path.clear();
    size_t slash = lk->target.rfind('/');
    if (slash != std::string::npos)
        host_sync_dir(lk->target.substr(0, slash).c_str());
    return 0;
}

void lock_rollback(lock_file *lk) {
    int saved = errno;
    if (lk->fd >= 0)
        host.close(lk->fd);
    lk->fd = -1;
    if (!lk->lock_path.empty())
        host.unlink(lk->lock_path.c_str());
    lk->lock_path.clear();
    errno = saved;
}
