// A folder only this user can enter, for decrypted copies and other
// short-lived files: mode 0700, owned by the user, not a link. An existing
// folder of that name is used only when it passes the same checks, so
// another user cannot prepare it in advance and read what is written there.
#ifndef PLATFORM_OS_PRIVATE_FOLDER_H
#define PLATFORM_OS_PRIVATE_FOLDER_H

#include <string>

namespace os {

// Creates parent/name (parent must exist) or accepts it when it is a
// folder (not a link), owned by the effective user, with no access for
// group or others. Returns the path, or empty with errno: ELOOP for a link,
// EPERM for a folder owned by someone else or open to others, ENOTDIR for a
// file.
std::string make_private_folder(const std::string &parent, const std::string &name);

// Mode for files created inside such a folder: owner read and write only.
constexpr unsigned private_file_mode = 0600;

} // namespace os

#endif
