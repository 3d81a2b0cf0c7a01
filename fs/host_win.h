// The Windows rules of the host file layer that are pure functions: path
// conversion to UTF-16, the dot-name hidden rule, retry delays, file times
// and the Win32 error table. The Win32 calls that use them belong to the
// Windows build; these run and are tested everywhere.
#ifndef FS_HOST_WIN_H
#define FS_HOST_WIN_H

#include <cstdint>
#include <string>

// errno numbers of the Windows C library (they differ from Linux and macOS).
namespace win_errno {
enum : int {
    EPERM_ = 1,
    ENOENT_ = 2,
    EINTR_ = 4,
    EIO_ = 5,
    ENXIO_ = 6,
    E2BIG_ = 7,
    ENOEXEC_ = 8,
    EBADF_ = 9,
    ECHILD_ = 10,
    EAGAIN_ = 11,
    ENOMEM_ = 12,
    EACCES_ = 13,
    EFAULT_ = 14,
    EBUSY_ = 16,
    EEXIST_ = 17,
    EXDEV_ = 18,
    ENODEV_ = 19,
    EINVAL_ = 22,
    ENFILE_ = 23,
    EMFILE_ = 24,
    EFBIG_ = 27,
    ENOSPC_ = 28,
    ESPIPE_ = 29,
    EROFS_ = 30,
    EMLINK_ = 31,
    EPIPE_ = 32,
    ERANGE_ = 34,
    ENAMETOOLONG_ = 38,
    ENOSYS_ = 40,
    ENOTEMPTY_ = 41,
};
}

// Longest path in UTF-16 units, terminator included.
constexpr size_t win_max_path_units = 260;

// UTF-8 to UTF-16. A byte that does not start a well-formed sequence passes
// through: 0x80-0x9F as two lower-case hex digits, others as the character
// of the same value. -1 (ENAMETOOLONG as *err) when the result with its
// terminator would exceed win_max_path_units.
int win_utf8_to_utf16(const char *utf8, std::u16string *out, int *err);

// Whether creating this path sets the hidden attribute: its last component
// starts with '.'.
bool win_is_hidden_name(const char *path);

// Delays in milliseconds between retries of unlink, rmdir and rename when
// the file is in use.
constexpr int win_retry_delays_ms[] = {0, 1, 10, 20, 40};

// Windows file time (100 ns units since 1601) to seconds and nanoseconds
// since 1970.
void win_filetime_to_unix(uint64_t filetime, int64_t *sec, long *nsec);

// The Win32 error table: a Win32 error number to a Windows errno number.
int win_errno_from_win32(unsigned long win32_error);

#endif
