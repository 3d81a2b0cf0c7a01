/*
 * Both entry points end in launch_uri, which hands a URI to GIO and copies its message before
 * freeing the error.
 */
#include "launch.h"

#include <gio/gio.h>

namespace os {

static bool launch_uri(const char *uri, std::string *error) {
    GError *err = nullptr;
    gboolean ok = g_app_info_launch_default_for_uri(uri, nullptr, &err);
    if (!ok) {
        if (error)
            *error = err ? err->message : "no application";
        g_clear_error(&err);
    }
    return ok;
}

bool launch_document(const std::string &path, std::string *error) {
    GFile *file = g_file_new_for_path(path.c_str());
    char *uri = g_file_get_uri(file);
    bool ok = launch_uri(uri, error);
    g_free(uri);
    g_object_unref(file);
    return ok;
}

bool launch_address(const std::string &address, std::string *error) {
    return launch_uri(address.c_str(), error);
}

} // namespace os
