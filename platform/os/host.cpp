#include "host.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

static int posix_open(const char *path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
static int posix_mkdir(const char *path, mode_t mode) {
    return ::mkdir(path, mode);
}

static int posix_read_text(const char *path, std::string *text) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    text->clear();
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int saved = errno;
            ::close(fd);
            errno = saved;
            return n < 0 ? -1 : 0;
        }
        text->append(buf, static_cast<size_t>(n));
    }
}

static int posix_list_dir(const char *path, std::vector<std::string> *names) {
    DIR *d = ::opendir(path);
    if (!d)
        return -1;
    names->clear();
    errno = 0;
    while (dirent *e = ::readdir(d)) {
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            names->emplace_back(e->d_name);
        errno = 0;
    }
    int saved = errno; // readdir's failure, if it ended on one
    ::closedir(d);
    errno = saved;
    return saved ? -1 : 0;
}

// renameat2 with RENAME_NOREPLACE is atomic; file systems without it (some
// FUSE and network ones) answer EINVAL, and then a link and an unlink do
// the same for files (link fails with EEXIST), at the cost of a moment in
// which both names exist.
static int posix_rename_noreplace(const char *from, const char *to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    struct stat st;
    if (::lstat(from, &st) < 0)
        return -1;
    if (S_ISDIR(st.st_mode)) {
        if (::lstat(to, &st) == 0) {
            errno = EEXIST;
            return -1;
        }
        return ::rename(from, to);
    }
    if (::link(from, to) < 0)
        return -1;
    return ::unlink(from);
}

// openat2 (Linux 5.6) resolves a whole path with no link followed and no
// step above dir_fd, in one call. Older kernels answer ENOSYS, and some
// sandboxes' filters EPERM: both mean "walk step by step" to the caller.
static int posix_open_folder_beneath(int dir_fd, const char *path) {
#ifdef SYS_openat2
    struct open_how how = {};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd = ::syscall(SYS_openat2, dir_fd, path, &how, sizeof how);
    if (fd < 0 && errno == EPERM)
        errno = ENOSYS;
    return static_cast<int>(fd);
#else
    (void)dir_fd;
    (void)path;
    errno = ENOSYS;
    return -1;
#endif
}

const os_host_ops os_host_posix = {
    posix_open,
    ::close,
    ::flock,
    ::fstat,
    ::stat,
    ::lstat,
    ::statvfs,
    posix_mkdir,
    ::rmdir,
    ::unlink,
    posix_rename_noreplace,
    ::read,
    ::write,
    posix_list_dir,
    posix_read_text,
    posix_open_folder_beneath,
};

os_host_ops os_host = os_host_posix;
