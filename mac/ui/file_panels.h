// The panels that name computer items for the vault's jobs: the open
// panel (files, or folders when its switch is on: one chooser cannot take
// both at once) and the save panel naming a new folder; and the picker of
// a vault folder to move entries to.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "mac/core/protect_file_wrapper.h"

namespace macui {

// chosen gets the paths, once, when the user chose some.
void ShowOpenPanel(GtkWindow *parent, std::function<void(const std::vector<std::string> &)> chosen);
// chosen gets the path of the folder named (not yet made).
void ShowSavePanel(GtkWindow *parent, std::function<void(const std::string &)> chosen);
// The folders below container (files are not shown); chosen gets the folder
// picked, or null when OK was pressed with none picked. Cancel calls
// nothing.
void ShowMoveToFolderPicker(GtkWindow *parent, const mac::ProtectWrapperPtr &container,
                            std::function<void(const mac::ProtectWrapperPtr &)> chosen);

} // namespace macui
