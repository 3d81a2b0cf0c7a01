// The host file layer: every call the core makes to the host's files goes
// through the table `host`, so a test can replace single entries to fail the
// Nth call or to simulate a crash (the same idea as a syscall table).
//
// The POSIX implementation (host_posix.cpp) is the default on Linux, the
// Win32 one (host_win32.cpp) on Windows. The Windows rules of the layer that
// are pure functions (UTF-16 paths, hidden dot-names, retries, error table)
// live in host_win.*, tested everywhere.
#ifndef FS_HOST_H
#define FS_HOST_H

#include <sys/stat.h>
#include <sys/types.h>
#ifdef _WIN32
#include "host_win32_posix.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#endif

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "strbuf.h"

struct host_ops {
    int (*open)(const char *path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void *buf, size_t n);
    ssize_t (*write)(int fd, const void *buf, size_t n);
    int (*close)(int fd);
    off_t (*lseek)(int fd, off_t off, int whence);
    int (*ftruncate)(int fd, off_t len);
    int (*fsync)(int fd);
    int (*fstat)(int fd, struct stat *st);
    int (*stat)(const char *path, struct stat *st);
    int (*lstat)(const char *path, struct stat *st);
    int (*mkdir)(const char *path, mode_t mode);
    int (*rmdir)(const char *path);
    int (*unlink)(const char *path);
    int (*rename)(const char *from, const char *to);
    int (*chmod)(const char *path, mode_t mode);
    char *(*getcwd)(char *buf, size_t n);
    ssize_t (*readlink)(const char *path, char *buf, size_t n);
    // Read-only private mapping of len bytes of fd; nullptr with errno on failure.
    void *(*map)(int fd, size_t len);
    void (*unmap)(void *addr, size_t len);
    int64_t (*time)();
    // Flushes everything written to the file system that holds path.
    int (*sync_fs)(const char *path);
    // The names in a folder, without "." and "..".
    int (*list_dir)(const char *path, std::vector<std::string> *names);
    // An advisory whole-file lock (LOCK_SH, LOCK_EX, LOCK_UN, | LOCK_NB).
    int (*flock)(int fd, int op);
    ssize_t (*pread)(int fd, void *buf, size_t n, off_t offset);
};

extern host_ops host; // the table in use
#ifdef _WIN32
extern const host_ops host_win32; // the Win32 implementation
#else
extern const host_ops host_posix; // the POSIX implementation
#endif

// A file's change times in nanoseconds. Windows' C library keeps seconds
// only: a file replaced within a second is told apart by its file index.
#ifdef _WIN32
inline int64_t stat_mtime_ns(const struct stat &st) {
    return static_cast<int64_t>(st.st_mtime) * 1000000000LL;
}
inline int64_t stat_ctime_ns(const struct stat &st) {
    return static_cast<int64_t>(st.st_ctime) * 1000000000LL;
}
#else
inline int64_t stat_mtime_ns(const struct stat &st) {
    return st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}
inline int64_t stat_ctime_ns(const struct stat &st) {
    return st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
}
#endif

// Opening flag sets the core uses.
int host_open_read(const char *path);

// Writes all n bytes: -1 with the host errno on failure, or ENOSPC when the
// device accepts no bytes.
int write_all(int fd, const void *buf, size_t n);

// Flushes a folder's entries (after a file in it was created or renamed).
int host_sync_dir(const char *dir);

// Current directory and link target into sb; -1 with errno on failure.
int strbuf_getcwd(strbuf *sb);
int strbuf_readlink(strbuf *sb, const char *path, size_t hint);

// Cleans a path in place (see path.cpp); -1 leaves it unchanged.
int normalize_path(strbuf *sb);

// Absolute path with every symbolic link resolved; only the last component
// may be missing. -1 with errno, and sb empty, on failure.
int resolve_real_path(strbuf *sb, const char *path);

// A whole file's content, read-only, released on scope exit: mapped, or
// for a small file read into memory (mapping costs more than it saves there).
struct mapped_file {
    static constexpr size_t read_up_to = 1 << 20;
    const unsigned char *data = nullptr;
    size_t len = 0;
    std::unique_ptr<unsigned char[]> owned; // the content when read, not mapped
    mapped_file() = default;
    mapped_file(const mapped_file &) = delete;
    mapped_file &operator=(const mapped_file &) = delete;
    ~mapped_file() { release(); }
    // fd's whole content; an empty file gives data == nullptr, len 0.
    int map(int fd);
    // Content read by other means.
    void adopt(std::unique_ptr<unsigned char[]> bytes, size_t n);
    bool is_mapped() const { return data && !owned; }
    void release();
};

// Closes a descriptor on scope exit, keeping errno.
struct fd_holder {
    int fd = -1;
    explicit fd_holder(int f = -1) : fd(f) {}
    fd_holder(const fd_holder &) = delete;
    fd_holder &operator=(const fd_holder &) = delete;
    ~fd_holder() { reset(); }
    void reset(int f = -1);
    int release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

#endif
