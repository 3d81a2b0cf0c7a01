// The user's special folders, as the desktop names them (XDG user
// directories through GLib).
#ifndef PLATFORM_OS_SPECIAL_FOLDERS_H
#define PLATFORM_OS_SPECIAL_FOLDERS_H

#include <string>

namespace os {

// The documents folder; the home folder's "Documents" when the desktop
// names none.
std::string documents_folder();
// The desktop and downloads folders; the home folder's "Desktop" and
// "Downloads" when the desktop names none.
std::string desktop_folder();
std::string downloads_folder();
// Where programs keep the user's data ($XDG_DATA_HOME, ~/.local/share).
std::string app_data_folder();
// The user's private runtime folder ($XDG_RUNTIME_DIR; GLib falls back to
// the cache folder when the session has none).
std::string runtime_folder();
std::string home_folder();

} // namespace os

#endif
