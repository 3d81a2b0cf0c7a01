#include "special_folders.h"

#include <glib.h>

namespace os {

std::string home_folder() {
    return g_get_home_dir();
}

std::string documents_folder() {
    // GLib caches the XDG user directories; reload so a test or a user who
    // changed them sees the current answer.
    g_reload_user_special_dirs_cache();
    const char *dir = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    if (dir && *dir)
        return dir;
    return home_folder() + "/Documents";
}

std::string app_data_folder() {
    return g_get_user_data_dir();
}

std::string runtime_folder() {
    return g_get_user_runtime_dir();
}

} // namespace os
