// Computer-side path helpers on POSIX systems.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host_tree.h"

file_id id_of(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) < 0)
        return {};
    return {st.st_dev, st.st_ino};
}

bool is_inside(const std::string &path, const std::string &folder) {
    char a[PATH_MAX], b[PATH_MAX];
    if (!realpath(path.c_str(), a) || !realpath(folder.c_str(), b))
        return false;
    std::string p = a, f = b;
    return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/');
}

namespace {

// A path the system takes in one call is looked up from the current folder
// (AT_FDCWD, rest = path). A longer one is reached a part at a time: the
// folder of its first part is opened and the rest looked up from there, as
// often as needed. The descriptor is the caller's to close; -1 with errno.
int folder_for(const std::string &path, std::string &rest) {
    constexpr size_t limit = PATH_MAX - 1;
    int dir = AT_FDCWD;
    size_t start = 0;
    while (path.size() - start > limit) {
        size_t cut = path.rfind('/', start + limit);
        if (cut == std::string::npos || cut < start) { // one name longer than the limit
            if (dir != AT_FDCWD)
                close(dir);
            errno = ENAMETOOLONG;
            return -1;
        }
        if (cut == start && start > 0) { // "//"
            start++;
            continue;
        }
        std::string part = cut == 0 ? "/" : path.substr(start, cut - start);
        int next = openat(dir, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        int err = errno;
        if (dir != AT_FDCWD)
            close(dir);
        if (next < 0) {
            errno = err;
            return -1;
        }
        dir = next;
        start = cut + 1;
    }
    rest = path.substr(start);
    return dir;
}

// Runs call(dirfd, rest) on path's folder and the rest of it.
template <typename F> int at_path(const std::string &path, F &&call) {
    std::string rest;
    int dir = folder_for(path, rest);
    if (dir == -1)
        return -1;
    int r = call(dir, rest.empty() ? "." : rest.c_str());
    if (dir != AT_FDCWD) {
        int err = errno;
        close(dir);
        errno = err;
    }
    return r;
}

} // namespace

int open_host_path(const std::string &path, int flags) {
    return at_path(path, [&](int dir, const char *rest) { return openat(dir, rest, flags); });
}

int lstat_host_path(const std::string &path, struct stat *st) {
    return at_path(path, [&](int dir, const char *rest) {
        return fstatat(dir, rest, st, AT_SYMLINK_NOFOLLOW);
    });
}

int stat_host_path(const std::string &path, struct stat *st) {
    return stat(path.c_str(), st);
}

int list_host_folder(const std::string &path, std::vector<std::string> &names) {
    names.clear();
    int fd = open_host_path(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *d = fd < 0 ? nullptr : fdopendir(fd);
    if (!d) {
        int err = errno;
        if (fd >= 0)
            close(fd);
        errno = err;
        return -1;
    }
    errno = 0;
    while (struct dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    int err = errno;
    closedir(d);
    if (err) {
        errno = err;
        return -1;
    }
    std::sort(names.begin(), names.end());
    return 0;
}
