// The POSIX stand-ins of posix_win32.h.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwctype>

#include "posix_win32.h"

// A length of -1 makes the count take in the terminator: "ab" gives n = 3, and dropping the last
// character leaves 2. A failed conversion and an empty text both come back as an empty string, so
// a caller cannot tell them apart by the result.
std::wstring utf8_to_wide(const char *text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    out.pop_back(); // the terminator
    return out;
}

std::string wide_to_utf8(const wchar_t *text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();
    return out;
}

// resolved must have room for MAX_PATH bytes; nothing is allocated here.
char *realpath(const char *path, char *resolved) {
    std::wstring wide = utf8_to_wide(path);
    wchar_t full[MAX_PATH];
    DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
    // 0 means the call failed; a value of MAX_PATH or more is the size the buffer would have
    // needed, and full then holds no path.
    if (n == 0 || n >= MAX_PATH) {
        errno = n ? ENAMETOOLONG : ENOENT;
        return nullptr;
    }
    // GetFullPathNameW only works on the text and accepts names that do not exist, so existence is
    // asked for separately.
    if (GetFileAttributesW(full) == INVALID_FILE_ATTRIBUTES) {
        errno = ENOENT;
        return nullptr;
    }
    std::string text = wide_to_utf8(full);
    for (char &c : text)
        if (c == '\\')
            c = '/';
    // The first length check counted UTF-16 units, this one counts bytes: 100 characters of three
    // bytes each pass the first and need 300 bytes here.
    if (text.size() >= MAX_PATH) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    memcpy(resolved, text.c_str(), text.size() + 1);
    return resolved;
}

namespace {

wchar_t fold(wchar_t c, bool casefold) {
    return casefold ? static_cast<wchar_t>(towlower(c)) : c;
}

// A bracket expression at p (after '['): whether c is in it; *end is set
// after its ']'. A '[' without a closing ']' is a plain character.
bool in_class(const wchar_t *p, wchar_t c, bool casefold, const wchar_t **end) {
    // c arrives already folded by match; only the bounds in the pattern are folded here.
    bool negate = *p == L'!' || *p == L'^';
    if (negate)
        p++;
    bool hit = false;
    const wchar_t *q = p;
    // The body runs before the test for ']', so a ']' standing first is a member: "[]a]" holds ']'
    // and 'a'.
    do {
        wchar_t lo = *q++, hi = lo;
        // A '-' makes a range only with a bound after it: "[a-c]" covers a to c, while "[a-]"
        // holds 'a' and '-'.
        if (*q == L'-' && q[1] && q[1] != L']') {
            hi = q[1];
            q += 2;
        }
        if (fold(lo, casefold) <= c && c <= fold(hi, casefold))
            hit = true;
    } while (*q && *q != L']');
    if (!*q) {
        *end = nullptr;
        return false;
    }
    *end = q + 1;
    return hit != negate;
}

// Walks pattern and name in step and calls itself for what follows a '*'. Neither '/' nor a
// leading '.' is special, so '*' and '?' match them too.
bool match(const wchar_t *p, const wchar_t *s, bool casefold) {
    for (; *p; p++, s++) {
        if (*p == L'*') {
            while (*p == L'*')
                p++;
            if (!*p)
                return true;
            // Tries the rest of the pattern at each position: for "*.txt" and "a.txt", ".txt"
            // fails at 'a' and matches one further on. The empty end needs no try, since the rest
            // starts with something other than '*' and so needs a character.
            for (; *s; s++)
                if (match(p, s, casefold))
                    return true;
            return false;
        }
        if (!*s)
            return false;
        wchar_t c = fold(*s, casefold);
        if (*p == L'?')
            continue;
        if (*p == L'[') {
            const wchar_t *end;
            bool hit = in_class(p + 1, c, casefold, &end);
            if (end) {
                if (!hit)
                    return false;
                // Left on the ']', because the loop's own p++ then steps past it.
                p = end - 1;
                continue;
            }
        }
        if (fold(*p, casefold) != c)
            return false;
    }
    return !*s;
}

} // namespace

int fnmatch(const char *pattern, const char *name, int flags) {
    std::wstring p = utf8_to_wide(pattern), s = utf8_to_wide(name);
    return match(p.c_str(), s.c_str(), flags & FNM_CASEFOLD) ? 0 : FNM_NOMATCH;
}

// Blocks of one byte make the counts plain byte counts. f_bavail is what this user may still take,
// which a quota can make smaller than f_bfree.
int statvfs(const char *path, struct statvfs *st) {
    ULARGE_INTEGER free_to_caller, total, free_all;
    if (!GetDiskFreeSpaceExW(utf8_to_wide(path).c_str(), &free_to_caller, &total, &free_all)) {
        errno = ENOENT;
        return -1;
    }
    st->f_bsize = st->f_frsize = 1;
    st->f_blocks = total.QuadPart;
    st->f_bfree = free_all.QuadPart;
    st->f_bavail = free_to_caller.QuadPart;
    return 0;
}

namespace {

timespec timespec_of(const LARGE_INTEGER &t) {
    constexpr int64_t epoch_offset = 116444736000000000LL; // 1601 to 1970 in 100 ns
    int64_t since = t.QuadPart - epoch_offset;
    // 15,000,000 units after 1970 give 1 s and 5,000,000 * 100 = 500,000,000 ns. The remainder is
    // at most 9,999,999, so the product fits a 32-bit long.
    return {static_cast<time_t>(since / 10000000), static_cast<long>(since % 10000000) * 100};
}

} // namespace

int fstat_times(int fd, struct timespec *modified, struct timespec *changed) {
    // The handle still belongs to fd, so it is not closed here.
    auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    FILE_BASIC_INFO info;
    if (h == INVALID_HANDLE_VALUE ||
        !GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info)) {
        errno = EBADF;
        return -1;
    }
    *modified = timespec_of(info.LastWriteTime);
    *changed = timespec_of(info.ChangeTime);
    return 0;
}

namespace {

// The folder's path of a descriptor from openat(O_DIRECTORY), or "" with
// errno.
std::wstring folder_path(int dir_fd) {
    if (dir_fd == AT_FDCWD)
        return L".";
    auto h = reinterpret_cast<HANDLE>(_get_osfhandle(dir_fd));
    wchar_t buf[32768];
    DWORD n = h == INVALID_HANDLE_VALUE
                  ? 0
                  : GetFinalPathNameByHandleW(h, buf, 32768, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= 32768) {
        errno = EBADF;
        return L"";
    }
    return std::wstring(buf, n);
}

// name below dir_fd; an absolute name stands for itself, as with openat.
std::wstring below(int dir_fd, const char *name) {
    std::wstring n = utf8_to_wide(name);
    for (wchar_t &c : n)
        if (c == L'/')
            c = L'\\';
    bool absolute = (n.size() > 1 && n[1] == L':') || (!n.empty() && n[0] == L'\\');
    if (absolute || dir_fd == AT_FDCWD)
        return n;
    std::wstring dir = folder_path(dir_fd);
    if (dir.empty())
        return L"";
    if (n == L".")
        return dir;
    // A drive's root already ends in a backslash; other folders do not.
    return dir.back() == L'\\' ? dir + n : dir + L'\\' + n;
}

// Callers branch on these values: rename_no_replace turns to a hard link only on EINVAL or ENOSYS,
// which this never returns, so a failed move is reported at once.
int errno_of(DWORD e) {
    switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    default:
        return EIO;
    }
}

// Any reparse point counts, junctions included. A missing path is no link, so the call that
// follows reports its absence.
bool is_link(const std::wstring &path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

int openat(int dir_fd, const char *name, int flags, mode_t mode) {
    std::wstring path = below(dir_fd, name);
    if (path.empty())
        return -1;
    if ((flags & O_NOFOLLOW) && is_link(path)) {
        errno = ELOOP;
        return -1;
    }
    // The C library does not know the private bits, so they are masked out; _O_BINARY keeps line
    // ends from being translated.
    if (!(flags & O_DIRECTORY))
        return _wopen(path.c_str(), (flags & ~O_WIN32_ONLY_FLAGS) | _O_BINARY, mode);
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. Full sharing lets others
    // rename or delete entries while the descriptor is open.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info;
    // The same flag opens plain files too, so the attributes decide whether this is a folder.
    if (!GetFileInformationByHandle(h, &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        errno = ENOTDIR;
        return -1;
    }
    // From here the descriptor owns the handle and close(fd) ends both; only when none was made
    // must the handle be closed directly.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY);
    if (fd < 0)
        CloseHandle(h);
    return fd;
}

// The mode is dropped. _wmkdir sets errno itself, and open_folder_steps counts its EEXIST as
// success.
int mkdirat(int dir_fd, const char *name, mode_t) {
    std::wstring path = below(dir_fd, name);
    return path.empty() ? -1 : _wmkdir(path.c_str());
}

int fstatat(int dir_fd, const char *name, struct stat *st, int flags) {
    std::wstring path = below(dir_fd, name);
    if (path.empty())
        return -1;
    // Only the mode of a link is filled in; size and times stay zero. S_ISREG is false for it, so
    // remove_stale_temporaries passes links by.
    if ((flags & AT_SYMLINK_NOFOLLOW) && is_link(path)) {
        memset(st, 0, sizeof *st);
        st->st_mode = S_IFLNK | 0777;
        return 0;
    }
    return _wstat64(path.c_str(), st);
}

int unlinkat(int dir_fd, const char *name, int flags) {
    std::wstring path = below(dir_fd, name);
    if (path.empty())
        return -1;
    return flags & AT_REMOVEDIR ? _wrmdir(path.c_str()) : _wunlink(path.c_str());
}

int renameat2(int from_dir, const char *from, int to_dir, const char *to, unsigned flags) {
    std::wstring a = below(from_dir, from), b = below(to_dir, to);
    if (a.empty() || b.empty())
        return -1;
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail, which gives the
    // no-replace guarantee. Write-through returns only once the move is on disk.
    DWORD how = MOVEFILE_WRITE_THROUGH | (flags & RENAME_NOREPLACE ? 0 : MOVEFILE_REPLACE_EXISTING);
    if (MoveFileExW(a.c_str(), b.c_str(), how))
        return 0;
    errno = errno_of(GetLastError());
    return -1;
}

int renameat(int from_dir, const char *from, int to_dir, const char *to) {
    return renameat2(from_dir, from, to_dir, to, 0);
}

int linkat(int from_dir, const char *from, int to_dir, const char *to, int) {
    std::wstring a = below(from_dir, from), b = below(to_dir, to);
    if (a.empty() || b.empty())
        return -1;
    // CreateHardLinkW takes the new name first, the reverse of linkat's order.
    if (CreateHardLinkW(b.c_str(), a.c_str(), nullptr))
        return 0;
    errno = errno_of(GetLastError());
    return -1;
}

// The listing is opened afresh by path, so fd is no longer needed and is closed. On failure fd
// stays open and the caller must close it, as remove_stale_temporaries does.
DIR *fdopendir(int fd) {
    std::wstring path = folder_path(fd);
    if (path.empty())
        return nullptr;
    DIR *d = opendir(wide_to_utf8(path.c_str()).c_str());
    if (d)
        close(fd);
    return d;
}

int futimens(int fd, const struct timespec times[2]) {
    if (times[1].tv_nsec == UTIME_OMIT)
        return 0;
    auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    // The reverse of timespec_of: 1 s and 500,000,000 ns become 10,000,000 + 5,000,000 units,
    // counted from 1601.
    int64_t t = static_cast<int64_t>(times[1].tv_sec) * 10000000 + times[1].tv_nsec / 100 +
                116444736000000000LL;
    FILETIME ft = {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    if (h == INVALID_HANDLE_VALUE || !SetFileTime(h, nullptr, nullptr, &ft)) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

// The signal is ignored and nothing is ever sent.
int kill(int pid, int) {
    HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!p) {
        // Being refused access proves that the process exists; running() counts everything but
        // ESRCH as alive.
        errno = GetLastError() == ERROR_ACCESS_DENIED ? EPERM : ESRCH;
        return -1;
    }
    DWORD code = 0;
    // A process that has ended can still be opened while someone holds a handle to it, so its exit
    // code is checked as well.
    bool alive = GetExitCodeProcess(p, &code) && code == STILL_ACTIVE;
    CloseHandle(p);
    if (!alive) {
        errno = ESRCH;
        return -1;
    }
    return 0;
}

// Rewrites the last six characters of templ in place, so it must be writable memory.
char *mkdtemp(char *templ) {
    size_t n = strlen(templ);
    if (n < 6 || strcmp(templ + n - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; attempt++) {
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        // Adding attempt gives each retry another name even if the counter has not moved; overflow
        // just wraps.
        uint64_t v = static_cast<uint64_t>(t.QuadPart) * 6364136223846793005ULL +
                     GetCurrentProcessId() + attempt;
        // Base-36 digits, lowest first: v = 37 would give "bbaaaa".
        for (int i = 0; i < 6; i++, v /= 36)
            templ[n - 6 + i] = letters[v % 36];
        // Creating the folder is itself the test that the name is free; only a taken name leads to
        // another attempt.
        if (CreateDirectoryW(utf8_to_wide(templ).c_str(), nullptr))
            return templ;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            errno = errno_of(GetLastError());
            return nullptr;
        }
    }
    errno = EEXIST;
    return nullptr;
}

int symlink(const char *target, const char *path) {
    DWORD flags = SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    std::wstring t = utf8_to_wide(target);
    for (wchar_t &c : t)
        if (c == L'/')
            c = L'\\';
    if (CreateSymbolicLinkW(utf8_to_wide(path).c_str(), t.c_str(), flags))
        return 0;
    errno = errno_of(GetLastError());
    return -1;
}

int fsync(int fd) {
    auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    BY_HANDLE_FILE_INFORMATION info;
    // Only a folder is answered here. A file, or a descriptor whose handle cannot be queried, goes
    // on to _commit for its result and errno.
    if (h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    return _commit(fd);
}
