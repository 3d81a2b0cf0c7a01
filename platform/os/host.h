// The computer-side host calls of platform/os go through the table
// `os_host`, so a test can make any of them fail (running as root, as CI
// does, permission bits make nothing fail on their own).
#ifndef PLATFORM_OS_HOST_H
#define PLATFORM_OS_HOST_H

#include <sys/stat.h>
#ifndef _WIN32
#include <sys/statvfs.h>
#endif
#include <sys/types.h>

#include <string>
#include <vector>

struct os_host_ops {
    int (*open)(const char *path, int flags, mode_t mode);
    int (*close)(int fd);
    int (*flock)(int fd, int op);
    int (*fstat)(int fd, struct stat *st);
    int (*stat)(const char *path, struct stat *st);
    int (*lstat)(const char *path, struct stat *st);
    int (*statvfs)(const char *path, struct statvfs *st);
    int (*mkdir)(const char *path, mode_t mode);
    int (*rmdir)(const char *path);
    int (*unlink)(const char *path);
    // Renames without ever replacing: EEXIST when to exists.
    int (*rename_noreplace)(const char *from, const char *to);
    ssize_t (*read)(int fd, void *buf, size_t n);
    ssize_t (*write)(int fd, const void *buf, size_t n);
    // The names in a folder, without "." and ".."; -1 with errno.
    int (*list_dir)(const char *path, std::vector<std::string> *names);
    // The whole text of a small file (the mount table); -1 with errno.
    int (*read_text)(const char *path, std::string *text);
    // Opens the folder at the relative path below dir_fd in one call,
    // refusing any symbolic link on the way and any step out of dir_fd;
    // ENOSYS where the system cannot do that in one call.
    int (*open_folder_beneath)(int dir_fd, const char *path);
};

extern os_host_ops os_host; // the table in use
#ifdef _WIN32
extern const os_host_ops os_host_win32; // the real calls (host_win32.cpp)
#else
extern const os_host_ops os_host_posix; // the real calls
#endif

#endif
