// The user's special folders on Windows: the shell's known folders.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "special_folders.h"

namespace os {

namespace {

// UTF-8 with '/' separators; empty when the shell names none.
std::string known_folder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)))
        out = wide_to_utf8(path);
    CoTaskMemFree(path);
    for (char &c : out)
        if (c == '\\')
            c = '/';
    return out;
}

} // namespace

std::string documents_folder() {
    return known_folder(FOLDERID_Documents);
}
std::string desktop_folder() {
    return known_folder(FOLDERID_Desktop);
}
std::string downloads_folder() {
    return known_folder(FOLDERID_Downloads);
}
// Roaming application data, where the desktop program keeps its settings.
std::string app_data_folder() {
    return known_folder(FOLDERID_RoamingAppData);
}
// Windows has no runtime folder of its own: the user's temporary folder.
std::string runtime_folder() {
    wchar_t temp[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    std::string out = n ? wide_to_utf8(temp) : std::string();
    for (char &c : out)
        if (c == '\\')
            c = '/';
    while (out.size() > 3 && out.back() == '/')
        out.pop_back();
    return out;
}
std::string home_folder() {
    return known_folder(FOLDERID_Profile);
}

} // namespace os
