/*
 * Records a folder's resolved path, device, inode and mount status, then checks them afresh on
 * request. watch must succeed first, as present is false without a path. A failed watch leaves the
 * earlier record untouched.
 */
#include "drive_presence.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "host.h"
#include "mounts.h"

namespace os {

static bool is_mounted_at(const std::string &path) {
    for (const mount_entry &m : read_mounts())
        if (m.mount_point == path)
            return true;
    return false;
}

bool drive_presence::watch(const std::string &path) {
    char real[PATH_MAX];
    if (!realpath(path.c_str(), real))
        return false;
    struct stat st;
    if (os_host.stat(real, &st) < 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    path_ = real;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    // The root is not looked up in the mount table, so present judges it by device and inode
    // alone.
    mount_point_ = path_ != "/" && is_mounted_at(path_);
    return true;
}

bool drive_presence::present() const {
    struct stat st;
    if (path_.empty() || os_host.stat(path_.c_str(), &st) < 0)
        return false;
    if (st.st_dev != dev_ || st.st_ino != ino_)
        return false;
    return !mount_point_ || is_mounted_at(path_);
}

} // namespace os
