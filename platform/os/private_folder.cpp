#include "private_folder.h"

#include <unistd.h>

#include <cerrno>

#include "host.h"

namespace os {

static bool is_private(const struct stat &st) {
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string make_private_folder(const std::string &parent, const std::string &name) {
    std::string path = parent;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    if (os_host.mkdir(path.c_str(), 0700) < 0 && errno != EEXIST)
        return {};
    // Whether made now or found, the folder must pass: a folder made by
    // someone else between our mkdir and this check fails here.
    struct stat st;
    if (os_host.lstat(path.c_str(), &st) < 0)
        return {};
    if (S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return {};
    }
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return {};
    }
    if (!is_private(st)) {
        errno = EPERM;
        return {};
    }
    return path;
}

} // namespace os
