// The host table on POSIX systems: the system calls themselves.
#include "host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

static void *posix_map(int fd, size_t len) {
    void *p = mmap(nullptr, len, PROT_READ, MAP_PRIVATE, fd, 0);
    // mmap reports failure as MAP_FAILED, which is not null, while mapped_file::map tests for
    // null.
    return p == MAP_FAILED ? nullptr : p;
}

static void posix_unmap(void *addr, size_t len) {
    munmap(addr, len);
}

static int64_t posix_time() {
    return static_cast<int64_t>(::time(nullptr));
}

static int posix_list_dir(const char *path, std::vector<std::string> *names) {
    DIR *d = opendir(path);
    if (!d)
        return -1;
    // Cleared only once the folder is open, so a failed opendir leaves the caller's list as it
    // was.
    names->clear();
    while (dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            names->emplace_back(e->d_name);
    closedir(d);
    return 0;
}

static int posix_sync_fs(const char *path) {
    int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // syncfs finds the file system through a descriptor, hence the open; O_DIRECTORY makes path
    // have to be a folder.
    int r = ::syncfs(fd);
    int saved = errno;
    ::close(fd);
    errno = saved;
    return r;
}

static int posix_open(const char *path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
static int posix_mkdir(const char *path, mode_t mode) {
    return ::mkdir(path, mode);
}

// Filled by position, so the order must follow the fields of host_ops. Swapping entries of the
// same type, such as rmdir and unlink, would still compile.
const host_ops host_posix = {
    posix_open,  ::read,     ::write,       ::close,        ::lseek,     ::ftruncate,
    ::fsync,     ::fstat,    ::stat,        ::lstat,        posix_mkdir, ::rmdir,
    ::unlink,    ::rename,   ::chmod,       ::getcwd,       ::readlink,  posix_map,
    posix_unmap, posix_time, posix_sync_fs, posix_list_dir, ::flock,     ::pread,
};

// A writable copy: replacing an entry here leaves host_posix intact to restore from.
host_ops host = host_posix;
