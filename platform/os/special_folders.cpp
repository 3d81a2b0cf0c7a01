#include "special_folders.h"

#include <glib.h>

namespace os {

std::string home_folder() {
    return g_get_home_dir();
}

// GLib caches the XDG user directories; reload so a test or a user who
// changed them sees the current answer.
static std::string user_dir(GUserDirectory which, const char *fallback) {
    g_reload_user_special_dirs_cache();
    const char *dir = g_get_user_special_dir(which);
    if (dir && *dir)
        return dir;
    return home_folder() + "/" + fallback;
}

std::string documents_folder() {
    return user_dir(G_USER_DIRECTORY_DOCUMENTS, "Documents");
}

std::string desktop_folder() {
    return user_dir(G_USER_DIRECTORY_DESKTOP, "Desktop");
}

std::string downloads_folder() {
    return user_dir(G_USER_DIRECTORY_DOWNLOAD, "Downloads");
}

std::string app_data_folder() {
    return g_get_user_data_dir();
}

std::string runtime_folder() {
    return g_get_user_runtime_dir();
}

} // namespace os
