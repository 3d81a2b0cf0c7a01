// The computer-side host table on Windows: the C library's calls with the
// paths turned from UTF-8 into UTF-16, every file opened in binary mode.
#include <windows.h>

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "host.h"

namespace {

// Folders too (O_DIRECTORY), through openat.
int win_open(const char *path, int flags, mode_t mode) {
    return openat(AT_FDCWD, path, flags, mode);
}

int win_stat(const char *path, struct stat *st) {
    return _wstat64(utf8_to_wide(path).c_str(), st);
}

std::mutex locks_mutex;
std::map<int, HANDLE> locks; // flock's handle of each descriptor holding one

// Windows locks no range of a folder: the lock is a second handle on the
// folder whose sharing mode keeps the other kind of holder out, as the
// storage core's Win32 host does for the vault's lock (FILE_ADD_SUBDIRECTORY
// access; a shared holder shares writing, an exclusive one does not).
int win_flock(int fd, int op) {
    std::lock_guard<std::mutex> g(locks_mutex);
    auto held = locks.find(fd);
    if (held != locks.end()) {
        CloseHandle(held->second);
        locks.erase(held);
    }
    if (op & LOCK_UN)
        return 0;
    auto folder = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    wchar_t path[32768];
    DWORD n = folder == INVALID_HANDLE_VALUE
                  ? 0
                  : GetFinalPathNameByHandleW(folder, path, 32768, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= 32768) {
        errno = EBADF;
        return -1;
    }
    DWORD share = FILE_SHARE_READ | FILE_SHARE_DELETE | ((op & LOCK_SH) ? FILE_SHARE_WRITE : 0);
    for (;;) {
        HANDLE h = CreateFileW(path, FILE_ADD_SUBDIRECTORY, share, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            locks[fd] = h;
            return 0;
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION) {
            errno = EACCES;
            return -1;
        }
        if (op & LOCK_NB) {
            errno = EWOULDBLOCK;
            return -1;
        }
        Sleep(50);
    }
}

// Closing a descriptor gives its lock up, as on POSIX systems.
int win_close(int fd) {
    {
        std::lock_guard<std::mutex> g(locks_mutex);
        auto held = locks.find(fd);
        if (held != locks.end()) {
            CloseHandle(held->second);
            locks.erase(held);
        }
    }
    return ::close(fd);
}

int win_mkdir(const char *path, mode_t mode) {
    return mkdir(path, mode);
}

int win_rmdir(const char *path) {
    return _wrmdir(utf8_to_wide(path).c_str());
}

int win_unlink(const char *path) {
    return _wunlink(utf8_to_wide(path).c_str());
}

// MoveFileExW without MOVEFILE_REPLACE_EXISTING never replaces, files and
// folders alike, in one call.
int win_rename_noreplace(const char *from, const char *to) {
    if (MoveFileExW(utf8_to_wide(from).c_str(), utf8_to_wide(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return 0;
    DWORD e = GetLastError();
    errno = e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS        ? EEXIST
            : e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND   ? ENOENT
            : e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION ? EACCES
                                                                       : EIO;
    return -1;
}

ssize_t win_read(int fd, void *buf, size_t n) {
    return ::read(fd, buf, static_cast<unsigned>(n > (1u << 30) ? (1u << 30) : n));
}

ssize_t win_write(int fd, const void *buf, size_t n) {
    return ::write(fd, buf, static_cast<unsigned>(n > (1u << 30) ? (1u << 30) : n));
}

int win_list_dir(const char *path, std::vector<std::string> *names) {
    _WDIR *d = _wopendir(utf8_to_wide(path).c_str());
    if (!d)
        return -1;
    names->clear();
    errno = 0;
    while (_wdirent *e = _wreaddir(d)) {
        if (wcscmp(e->d_name, L".") != 0 && wcscmp(e->d_name, L"..") != 0)
            names->push_back(wide_to_utf8(e->d_name));
        errno = 0;
    }
    int saved = errno;
    _wclosedir(d);
    errno = saved;
    return saved ? -1 : 0;
}

int win_read_text(const char *path, std::string *text) {
    int fd = win_open(path, O_RDONLY, 0);
    if (fd < 0)
        return -1;
    text->clear();
    char buf[16384];
    int n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        text->append(buf, static_cast<size_t>(n));
    int saved = errno;
    ::close(fd);
    errno = saved;
    return n < 0 ? -1 : 0;
}

// Windows cannot open a folder beneath another in one call: the caller walks
// step by step.
int win_open_folder_beneath(int, const char *) {
    errno = ENOSYS;
    return -1;
}

} // namespace

const os_host_ops os_host_win32 = {
    win_open,
    win_close,
    win_flock,
    ::fstat,
    win_stat,
    win_stat,
    ::statvfs,
    win_mkdir,
    win_rmdir,
    win_unlink,
    win_rename_noreplace,
    win_read,
    win_write,
    win_list_dir,
    win_read_text,
    win_open_folder_beneath,
};

os_host_ops os_host = os_host_win32;
