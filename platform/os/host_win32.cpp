// The computer-side host table on Windows: the C library's calls with the
// paths turned from UTF-8 into UTF-16, every file opened in binary mode.
#include <windows.h>

#include <dirent.h>

#include <cerrno>
#include <cstring>

#include "host.h"

namespace {

int win_open(const char *path, int flags, mode_t mode) {
    return _wopen(utf8_to_wide(path).c_str(), (flags & ~O_WIN32_ONLY_FLAGS) | _O_BINARY, mode);
}

int win_stat(const char *path, struct stat *st) {
    return _wstat64(utf8_to_wide(path).c_str(), st);
}

// Nothing of the tool's takes an advisory lock on Windows: the vault's lock
// is the core's (fs_lock).
int win_flock(int, int) {
    errno = ENOSYS;
    return -1;
}

int win_mkdir(const char *path, mode_t) {
    return _wmkdir(utf8_to_wide(path).c_str());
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
    ::close,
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
