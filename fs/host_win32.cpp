// The host table on Windows: Win32 calls behind the POSIX-shaped table.
// Paths arrive in UTF-8 with '/' or '\' and reach the system in UTF-16
// (host_win.*); descriptors are slots of a table of handles; errors come
// back as the C library's errno numbers through the Win32 error table.
//
// Every file is opened sharing read, write and delete, as POSIX allows: a
// file that another thread still reads can be renamed over or deleted.
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host.h"
#include "host_win.h"

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct slot {
    HANDLE handle = INVALID_HANDLE_VALUE;
    HANDLE lock = INVALID_HANDLE_VALUE; // flock's second handle (see win32_flock)
    std::u16string path;
    bool dir = false;
    bool written = false;
};

std::mutex table_mutex;
std::vector<slot> slots;
// Files written and closed since the last sync_fs (see win32_sync_fs).
std::set<std::u16string> unflushed;

int fail_with(DWORD code) {
    errno = win_errno_from_win32(code);
    return -1;
}

int fail_last() {
    return fail_with(GetLastError());
}

int wide_path(const char *path, std::u16string *out) {
    int err = 0;
    if (win_utf8_to_utf16(path, out, &err) < 0) {
        errno = err;
        return -1;
    }
    for (char16_t &c : *out)
        if (c == u'/')
            c = u'\\';
    return 0;
}

LPCWSTR w(const std::u16string &s) {
    return reinterpret_cast<LPCWSTR>(s.c_str());
}

int add_slot(slot s) {
    std::lock_guard<std::mutex> g(table_mutex);
    for (size_t i = 0; i < slots.size(); i++)
        if (slots[i].handle == INVALID_HANDLE_VALUE) {
            slots[i] = std::move(s);
            return static_cast<int>(i);
        }
    slots.push_back(std::move(s));
    return static_cast<int>(slots.size() - 1);
}

// The handle of fd, or INVALID_HANDLE_VALUE with EBADF. Slots are only
// reused after close, so the handle stays valid while the caller uses fd.
HANDLE handle_of(int fd, slot *copy = nullptr) {
    std::lock_guard<std::mutex> g(table_mutex);
    if (fd < 0 || static_cast<size_t>(fd) >= slots.size() ||
        slots[fd].handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return INVALID_HANDLE_VALUE;
    }
    if (copy)
        *copy = slots[fd];
    return slots[fd].handle;
}

// Delete, rename and remove fail while another program (a virus scanner,
// the indexer) has the file open without sharing: try again a few times.
template <typename F> BOOL retry_in_use(F call) {
    BOOL ok = FALSE;
    for (int delay : win_retry_delays_ms) {
        if (delay)
            Sleep(static_cast<DWORD>(delay));
        ok = call();
        if (ok)
            break;
        DWORD e = GetLastError();
        if (e != ERROR_SHARING_VIOLATION && e != ERROR_LOCK_VIOLATION && e != ERROR_ACCESS_DENIED)
            break;
    }
    return ok;
}

int win32_open(const char *path, int flags, mode_t) {
    std::u16string wp;
    if (wide_path(path, &wp) < 0)
        return -1;
    DWORD access = GENERIC_READ;
    if ((flags & O_ACCMODE) == O_WRONLY)
        access = GENERIC_WRITE;
    else if ((flags & O_ACCMODE) == O_RDWR)
        access = GENERIC_READ | GENERIC_WRITE;
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) && (flags & O_EXCL))
        disposition = CREATE_NEW;
    else if ((flags & O_CREAT) && (flags & O_TRUNC))
        disposition = CREATE_ALWAYS;
    else if (flags & O_CREAT)
        disposition = OPEN_ALWAYS;
    else if (flags & O_TRUNC)
        disposition = TRUNCATE_EXISTING;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (flags & O_DIRECTORY)
        attributes = FILE_FLAG_BACKUP_SEMANTICS; // the only way to open a folder
    else if ((flags & O_CREAT) && win_is_hidden_name(path))
        attributes = FILE_ATTRIBUTE_HIDDEN;
    HANDLE h = CreateFileW(w(wp), access, share_all, nullptr, disposition, attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return fail_last();
    BY_HANDLE_FILE_INFORMATION info;
    bool is_dir =
        GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if ((flags & O_DIRECTORY) && !is_dir) {
        CloseHandle(h);
        errno = ENOTDIR;
        return -1;
    }
    slot s;
    s.handle = h;
    s.path = std::move(wp);
    s.dir = is_dir;
    return add_slot(std::move(s));
}

ssize_t win32_read(int fd, void *buf, size_t n) {
    HANDLE h = handle_of(fd);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n), got = 0;
    if (!ReadFile(h, buf, want, &got, nullptr))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : fail_last();
    return got;
}

// At offset, with the handle's own position moved past what was read (a
// synchronous handle's ReadFile with an offset does that; the core's
// positioned reads keep a descriptor of their own).
ssize_t win32_pread(int fd, void *buf, size_t n, off_t offset) {
    HANDLE h = handle_of(fd);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n), got = 0;
    if (!ReadFile(h, buf, want, &got, &at))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : fail_last();
    return got;
}

ssize_t win32_write(int fd, const void *buf, size_t n) {
    HANDLE h = handle_of(fd);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n), put = 0;
    if (!WriteFile(h, buf, want, &put, nullptr))
        return fail_last();
    std::lock_guard<std::mutex> g(table_mutex);
    slots[fd].written = true;
    return put;
}

int win32_close(int fd) {
    slot s;
    {
        std::lock_guard<std::mutex> g(table_mutex);
        if (fd < 0 || static_cast<size_t>(fd) >= slots.size() ||
            slots[fd].handle == INVALID_HANDLE_VALUE) {
            errno = EBADF;
            return -1;
        }
        s = std::move(slots[fd]);
        slots[fd] = slot();
        if (s.written)
            unflushed.insert(s.path);
    }
    if (s.lock != INVALID_HANDLE_VALUE)
        CloseHandle(s.lock);
    return CloseHandle(s.handle) ? 0 : fail_last();
}

off_t win32_lseek(int fd, off_t off, int whence) {
    HANDLE h = handle_of(fd);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    DWORD method = whence == SEEK_SET ? FILE_BEGIN : whence == SEEK_CUR ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER to, now;
    to.QuadPart = off;
    if (!SetFilePointerEx(h, to, &now, method))
        return fail_last();
    return static_cast<off_t>(now.QuadPart);
}

int win32_ftruncate(int fd, off_t len) {
    HANDLE h = handle_of(fd);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    FILE_END_OF_FILE_INFO eof;
    eof.EndOfFile.QuadPart = len;
    if (!SetFileInformationByHandle(h, FileEndOfFileInfo, &eof, sizeof eof))
        return fail_last();
    std::lock_guard<std::mutex> g(table_mutex);
    slots[fd].written = true;
    return 0;
}

int win32_fsync(int fd) {
    slot s;
    if (handle_of(fd, &s) == INVALID_HANDLE_VALUE)
        return -1;
    // A folder's entries cannot be flushed on Windows (FlushFileBuffers
    // needs write access, which a folder's handle cannot have); renames are
    // made with MOVEFILE_WRITE_THROUGH instead.
    if (s.dir)
        return 0;
    if (!FlushFileBuffers(s.handle))
        return fail_last();
    std::lock_guard<std::mutex> g(table_mutex);
    slots[fd].written = false;
    return 0;
}

uint64_t filetime_value(const FILETIME &ft) {
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

int stat_of_handle(HANDLE h, struct stat *st) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info))
        return fail_last();
    memset(st, 0, sizeof *st);
    bool dir = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    bool read_only = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
    st->st_mode =
        static_cast<mode_t>((dir ? S_IFDIR | 0755 : S_IFREG | 0644) & ~(read_only ? 0222 : 0));
    st->st_size =
        dir ? 0 : static_cast<off_t>((uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    st->st_nlink = static_cast<short>(info.nNumberOfLinks);
    // The C library's st_ino has 16 bits: the file index's low bits go
    // there, the others folded into the volume's number in st_dev, so that
    // a folder or an index is told from its replacement.
    uint64_t index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    st->st_ino = static_cast<_ino_t>(index & 0xFFFF);
    uint64_t high = index >> 16;
    st->st_dev =
        static_cast<_dev_t>(info.dwVolumeSerialNumber ^ (high & 0xFFFFFFFF) ^ (high >> 32));
    int64_t sec;
    long nsec;
    win_filetime_to_unix(filetime_value(info.ftLastWriteTime), &sec, &nsec);
    st->st_mtime = static_cast<time_t>(sec);
    win_filetime_to_unix(filetime_value(info.ftLastAccessTime), &sec, &nsec);
    st->st_atime = static_cast<time_t>(sec);
    win_filetime_to_unix(filetime_value(info.ftCreationTime), &sec, &nsec);
    st->st_ctime = static_cast<time_t>(sec);
    return 0;
}

int win32_fstat(int fd, struct stat *st) {
    HANDLE h = handle_of(fd);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    return stat_of_handle(h, st);
}

int win32_stat(const char *path, struct stat *st) {
    std::u16string wp;
    if (wide_path(path, &wp) < 0)
        return -1;
    // No access asked: only the attributes are read, whoever holds the file.
    HANDLE h = CreateFileW(w(wp), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return fail_last();
    int r = stat_of_handle(h, st);
    int saved = errno;
    CloseHandle(h);
    errno = saved;
    return r;
}

int win32_mkdir(const char *path, mode_t) {
    std::u16string wp;
    if (wide_path(path, &wp) < 0)
        return -1;
    if (!CreateDirectoryW(w(wp), nullptr))
        return fail_last();
    if (win_is_hidden_name(path))
        SetFileAttributesW(w(wp), FILE_ATTRIBUTE_HIDDEN);
    return 0;
}

int win32_rmdir(const char *path) {
    std::u16string wp;
    if (wide_path(path, &wp) < 0)
        return -1;
    return retry_in_use([&] { return RemoveDirectoryW(w(wp)); }) ? 0 : fail_last();
}

int win32_unlink(const char *path) {
    std::u16string wp;
    if (wide_path(path, &wp) < 0)
        return -1;
    return retry_in_use([&] { return DeleteFileW(w(wp)); }) ? 0 : fail_last();
}

int win32_rename(const char *from, const char *to) {
    std::u16string wf, wt;
    if (wide_path(from, &wf) < 0 || wide_path(to, &wt) < 0)
        return -1;
    // Write-through: the new name is on the drive when the call returns,
    // which stands in for flushing the folder afterwards.
    DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (!retry_in_use([&] { return MoveFileExW(w(wf), w(wt), flags); }))
        return fail_last();
    std::lock_guard<std::mutex> g(table_mutex);
    if (unflushed.erase(wf))
        unflushed.insert(wt);
    return 0;
}

// Windows keeps one permission bit: read-only.
int win32_chmod(const char *path, mode_t mode) {
    std::u16string wp;
    if (wide_path(path, &wp) < 0)
        return -1;
    DWORD a = GetFileAttributesW(w(wp));
    if (a == INVALID_FILE_ATTRIBUTES)
        return fail_last();
    a = (mode & 0200) ? a & ~DWORD(FILE_ATTRIBUTE_READONLY) : a | FILE_ATTRIBUTE_READONLY;
    return SetFileAttributesW(w(wp), a) ? 0 : fail_last();
}

// UTF-16 from the system to UTF-8 with '/' separators.
std::string utf8_path(const wchar_t *wide, size_t n) {
    std::string out;
    if (n == 0)
        return out;
    int len =
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<size_t>(len));
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), out.data(), len, nullptr, nullptr);
    for (char &c : out)
        if (c == '\\')
            c = '/';
    return out;
}

char *win32_getcwd(char *buf, size_t n) {
    DWORD units = GetCurrentDirectoryW(0, nullptr);
    std::vector<wchar_t> wide(units + 1);
    DWORD got = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), wide.data());
    if (got == 0 || got >= wide.size()) {
        fail_last();
        return nullptr;
    }
    std::string path = utf8_path(wide.data(), got);
    if (path.size() + 1 > n) {
        errno = ERANGE;
        return nullptr;
    }
    memcpy(buf, path.c_str(), path.size() + 1);
    return buf;
}

// stat never reports a link, so the core never asks for a target.
ssize_t win32_readlink(const char *, char *, size_t) {
    errno = EINVAL;
    return -1;
}

void *win32_map(int fd, size_t len) {
    HANDLE h = handle_of(fd);
    if (h == INVALID_HANDLE_VALUE)
        return nullptr;
    HANDLE mapping = CreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) {
        fail_last();
        return nullptr;
    }
    void *p = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, len);
    DWORD e = GetLastError();
    CloseHandle(mapping); // the view keeps the mapping alive
    if (!p)
        fail_with(e);
    return p;
}

void win32_unmap(void *addr, size_t) {
    UnmapViewOfFile(addr);
}

int64_t win32_time() {
    return static_cast<int64_t>(::time(nullptr));
}

// Flushing a whole volume needs an administrator on Windows, so this
// flushes, one by one, the files written and closed without a flush since
// the last call (on any volume: a program works on one drive at a time).
// Files still open are flushed by their own writers.
int win32_sync_fs(const char *) {
    std::set<std::u16string> files;
    {
        std::lock_guard<std::mutex> g(table_mutex);
        files.swap(unflushed);
    }
    for (auto it = files.begin(); it != files.end(); ++it) {
        HANDLE h = CreateFileW(w(*it), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD e = GetLastError();
            if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND)
                continue; // deleted since: nothing of it to keep
            std::lock_guard<std::mutex> g(table_mutex);
            unflushed.insert(it, files.end());
            return fail_with(e);
        }
        BOOL ok = FlushFileBuffers(h);
        DWORD e = GetLastError();
        CloseHandle(h);
        if (!ok) {
            std::lock_guard<std::mutex> g(table_mutex);
            unflushed.insert(it, files.end());
            return fail_with(e);
        }
    }
    return 0;
}

int win32_list_dir(const char *path, std::vector<std::string> *names) {
    std::u16string wp;
    if (wide_path(path, &wp) < 0)
        return -1;
    if (!wp.empty() && wp.back() != u'\\')
        wp += u'\\';
    wp += u'*';
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileExW(w(wp), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE)
        return fail_last();
    names->clear();
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0)
            names->push_back(utf8_path(found.cFileName, wcslen(found.cFileName)));
    } while (FindNextFileW(h, &found));
    DWORD e = GetLastError();
    FindClose(h);
    return e == ERROR_NO_MORE_FILES ? 0 : fail_with(e);
}

// Windows cannot lock a range of a folder (LockFileEx answers
// ERROR_INVALID_HANDLE there), and the lock is taken on the vault folder
// itself. So the lock is a second handle on the folder whose sharing mode
// keeps the other kind out: every holder asks for FILE_ADD_SUBDIRECTORY
// access (never asked for otherwise); a shared holder shares writing with
// others, an exclusive one does not. Reading, listing, renaming and deleting
// inside the folder stay shared with everyone. A waiting lock polls.
int win32_flock(int fd, int op) {
    slot s;
    if (handle_of(fd, &s) == INVALID_HANDLE_VALUE)
        return -1;
    if (s.lock != INVALID_HANDLE_VALUE) {
        CloseHandle(s.lock);
        std::lock_guard<std::mutex> g(table_mutex);
        slots[fd].lock = INVALID_HANDLE_VALUE;
    }
    if (op & LOCK_UN)
        return 0;
    if (!s.dir) {
        errno = EINVAL;
        return -1;
    }
    DWORD share = FILE_SHARE_READ | FILE_SHARE_DELETE | ((op & LOCK_SH) ? FILE_SHARE_WRITE : 0);
    for (;;) {
        HANDLE h = CreateFileW(w(s.path), FILE_ADD_SUBDIRECTORY, share, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            std::lock_guard<std::mutex> g(table_mutex);
            slots[fd].lock = h;
            return 0;
        }
        DWORD e = GetLastError();
        if (e != ERROR_SHARING_VIOLATION)
            return fail_with(e);
        if (op & LOCK_NB) {
            errno = EWOULDBLOCK;
            return -1;
        }
        Sleep(50);
    }
}

} // namespace

const host_ops host_win32 = {
    win32_open,   win32_read,   win32_write,   win32_close,    win32_lseek,    win32_ftruncate,
    win32_fsync,  win32_fstat,  win32_stat,    win32_stat,     win32_mkdir,    win32_rmdir,
    win32_unlink, win32_rename, win32_chmod,   win32_getcwd,   win32_readlink, win32_map,
    win32_unmap,  win32_time,   win32_sync_fs, win32_list_dir, win32_flock,    win32_pread,
};

host_ops host = host_win32;
