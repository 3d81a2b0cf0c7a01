// The POSIX stand-ins of posix_win32.h.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwctype>

#include "posix_win32.h"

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

char *realpath(const char *path, char *resolved) {
    std::wstring wide = utf8_to_wide(path);
    wchar_t full[MAX_PATH];
    DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) {
        errno = n ? ENAMETOOLONG : ENOENT;
        return nullptr;
    }
    if (GetFileAttributesW(full) == INVALID_FILE_ATTRIBUTES) {
        errno = ENOENT;
        return nullptr;
    }
    std::string text = wide_to_utf8(full);
    for (char &c : text)
        if (c == '\\')
            c = '/';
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
    bool negate = *p == L'!' || *p == L'^';
    if (negate)
        p++;
    bool hit = false;
    const wchar_t *q = p;
    do {
        wchar_t lo = *q++, hi = lo;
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

bool match(const wchar_t *p, const wchar_t *s, bool casefold) {
    for (; *p; p++, s++) {
        if (*p == L'*') {
            while (*p == L'*')
                p++;
            if (!*p)
                return true;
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
    return {static_cast<time_t>(since / 10000000), static_cast<long>(since % 10000000) * 100};
}

} // namespace

int fstat_times(int fd, struct timespec *modified, struct timespec *changed) {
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
