// Computer-side path helpers on Windows: UTF-8 paths turned into UTF-16 for
// the C library's wide calls. The system takes long paths itself, so no
// path is looked up a part at a time.
#include <windows.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cwctype>

#include "host_tree.h"

file_id id_of(const std::string &path) {
    HANDLE h = CreateFileW(utf8_to_wide(path.c_str()).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info;
    bool ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok)
        return {};
    // The C library's ino_t has 16 bits: the rest of the file index goes
    // into the device number beside the volume's.
    uint64_t index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    uint64_t high = index >> 16;
    return {static_cast<dev_t>(info.dwVolumeSerialNumber ^ (high & 0xFFFFFFFF) ^ (high >> 32)),
            static_cast<ino_t>(index & 0xFFFF)};
}

// Names on Windows compare without letter case.
bool is_inside(const std::string &path, const std::string &folder) {
    char a[MAX_PATH], b[MAX_PATH];
    if (!realpath(path.c_str(), a) || !realpath(folder.c_str(), b))
        return false;
    std::wstring p = utf8_to_wide(a), f = utf8_to_wide(b);
    auto lower = [](std::wstring &s) {
        for (wchar_t &c : s)
            c = static_cast<wchar_t>(towlower(c));
    };
    lower(p), lower(f);
    while (f.size() > 3 && f.back() == L'/')
        f.pop_back();
    return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 &&
                      (p[f.size()] == L'/' || f.back() == L'/'));
}

int open_host_path(const std::string &path, int flags) {
    return _wopen(utf8_to_wide(path.c_str()).c_str(), (flags & ~O_WIN32_ONLY_FLAGS) | _O_BINARY);
}

int lstat_host_path(const std::string &path, struct stat *st) {
    return _wstat64(utf8_to_wide(path.c_str()).c_str(), st);
}

// Windows links are not followed apart (posix_win32.h): stat is lstat.
int stat_host_path(const std::string &path, struct stat *st) {
    return lstat_host_path(path, st);
}

int list_host_folder(const std::string &path, std::vector<std::string> &names) {
    names.clear();
    _WDIR *d = _wopendir(utf8_to_wide(path.c_str()).c_str());
    if (!d)
        return -1;
    errno = 0;
    while (_wdirent *e = _wreaddir(d)) {
        std::wstring n = e->d_name;
        if (n != L"." && n != L"..")
            names.push_back(wide_to_utf8(n.c_str()));
        errno = 0;
    }
    int err = errno;
    _wclosedir(d);
    if (err) {
        errno = err;
        return -1;
    }
    std::sort(names.begin(), names.end());
    return 0;
}
