// The POSIX names the core's files use, on Windows: the C library of
// mingw-w64 has open flags, struct stat and the errno numbers, but not these.
// Only host.h includes this file, in the Windows build.
#ifndef FS_HOST_WIN32_POSIX_H
#define FS_HOST_WIN32_POSIX_H

#include <fcntl.h>
#include <sys/stat.h>

// Windows handles are not inherited unless asked for: nothing to clear.
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
// A bit no open flag of the C library uses; the Win32 host opens a folder.
#ifndef O_DIRECTORY
#define O_DIRECTORY 0x200000
#endif

// flock's operations, for the host table's flock.
#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8

// Windows has no symbolic links that the core follows: lstat is stat.
#ifndef S_IFLNK
#define S_IFLNK 0xA000
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#endif

// Byte order of <endian.h>: Windows runs little-endian only.
#define htole32(x) (x)
#define le32toh(x) (x)

#endif
