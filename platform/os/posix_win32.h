// The POSIX calls the tool and the computer-side services use that the C
// library of mingw-w64 lacks, for the Windows build only (the build gives
// it to every file of platform_os and of what links it, as a forced
// include). Each stands in for its POSIX namesake as far as Windows allows;
// the difference is said beside it.
#ifndef PLATFORM_OS_POSIX_WIN32_H
#define PLATFORM_OS_POSIX_WIN32_H

#include <direct.h>
#include <dirent.h>
#include <fcntl.h>
#include <io.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#ifdef __cplusplus
#include <cerrno>
#include <string>

// UTF-8 to UTF-16 and back, for the Win32 calls.
std::wstring utf8_to_wide(const char *text);
std::string wide_to_utf8(const wchar_t *text);

// Handles are not inherited unless asked for; there is no controlling
// terminal.
#define O_CLOEXEC 0
#define O_NOCTTY 0
// Bits no open flag of the C library uses; openat honours them, the other
// opens drop them (the C library's open follows no links and opens no
// folder).
#define O_NOFOLLOW 0x400000
#define O_DIRECTORY 0x200000
// Opening never waits on Windows' files (no FIFOs there).
#define O_NONBLOCK 0x800000
#define O_WIN32_ONLY_FLAGS (O_NOFOLLOW | O_DIRECTORY | O_NONBLOCK)

#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8

#ifndef S_IFLNK
#define S_IFLNK 0xA000
#endif
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)

// Symbolic links are not followed or reported on Windows.
inline int lstat(const char *path, struct stat *st) {
    return stat(path, st);
}

// Whether path is a drive's root ("C:", "C:/"), which mkdir refuses with
// EACCES where POSIX says EEXIST for "/".
inline bool is_drive_root(const char *p) {
    return p[0] && p[1] == ':' && (!p[2] || ((p[2] == '/' || p[2] == '\\') && !p[3]));
}

// Windows keeps no permission bits beside read-only.
inline int mkdir(const char *path, mode_t) {
    if (is_drive_root(path)) {
        errno = EEXIST;
        return -1;
    }
    return _wmkdir(utf8_to_wide(path).c_str());
}

// A folder's entries cannot be flushed on Windows (FlushFileBuffers needs
// write access, which a folder's handle cannot have): nothing to do there.
int fsync(int fd);

inline struct tm *localtime_r(const time_t *t, struct tm *out) {
    return localtime_s(out, t) == 0 ? out : nullptr;
}

// Clears memory in a way the compiler keeps (SecureZeroMemory's loop).
inline void explicit_bzero(void *p, size_t n) {
    volatile char *v = static_cast<volatile char *>(p);
    while (n--)
        *v++ = 0;
}

// An absolute path with '/' separators (no links to resolve on Windows).
char *realpath(const char *path, char *resolved);

// The shell's pattern match: '*', '?' and '[...]' ('!' or '^' negates);
// FNM_CASEFOLD folds ASCII and Latin letters through Windows' own rule.
#define FNM_NOMATCH 1
#define FNM_CASEFOLD 16
int fnmatch(const char *pattern, const char *name, int flags);

// Space of a drive, as GetDiskFreeSpaceExW reports it (in units of one byte).
struct statvfs {
    unsigned long f_bsize, f_frsize;
    uint64_t f_blocks, f_bfree, f_bavail;
};
int statvfs(const char *path, struct statvfs *st);

// The last write and change times of fd's file, which the C library's stat
// keeps in seconds only, with the system's 100 ns. -1 with errno.
int fstat_times(int fd, struct timespec *modified, struct timespec *changed);

// The *at calls: a folder's descriptor is a C library descriptor over the
// folder's handle (openat with O_DIRECTORY makes one), whose path the
// system gives back; a name is looked up below it. A link (a reparse point)
// met with O_NOFOLLOW or AT_SYMLINK_NOFOLLOW gives ELOOP.
#define AT_FDCWD (-100)
#define AT_SYMLINK_NOFOLLOW 0x100
#define AT_REMOVEDIR 0x200
#define RENAME_NOREPLACE 1
#define UTIME_OMIT ((1l << 30) - 2l)
int openat(int dir_fd, const char *name, int flags, mode_t mode = 0);
int mkdirat(int dir_fd, const char *name, mode_t mode);
int fstatat(int dir_fd, const char *name, struct stat *st, int flags);
int unlinkat(int dir_fd, const char *name, int flags);
int renameat(int from_dir, const char *from, int to_dir, const char *to);
int renameat2(int from_dir, const char *from, int to_dir, const char *to, unsigned flags);
int linkat(int from_dir, const char *from, int to_dir, const char *to, int flags);
// The folder's listing; fd is the listing's from then on.
DIR *fdopendir(int fd);
// Sets the modification time (times[1]) unless UTIME_OMIT.
int futimens(int fd, const struct timespec times[2]);
// A new folder named from template (ending in XXXXXX), for the user only
// as far as its parent's permissions go.
char *mkdtemp(char *templ);
// A link to a folder (CreateSymbolicLinkW; Windows 10 lets a user without
// privileges make one in developer mode).
int symlink(const char *target, const char *path);

// Signal 0 only: whether the process is running (ESRCH when it is not).
int kill(int pid, int sig);

#endif

#endif
