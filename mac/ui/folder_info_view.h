// The attributes of one vault folder: its name and full path at once, the
// number of files below it and their total size when the manager has
// counted them on its queue.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace macui {

// A dialog over parent for the folder at path (a full vault path), shown
// by name.
void ShowFolderAttributes(GtkWindow *parent, const std::string &name, const std::string &path);

} // namespace macui
