// Formatting the vault from the main page: a question first; then a bar
// that fills in a few dozen 10 ms steps and stands for no work
// (mac/core/format_progress.h); then the format itself on the manager's
// queue, and a message whose OK ends the program.
#pragma once

#include <gtk/gtk.h>

namespace macui {

void formatVault(GtkWindow *parent);

} // namespace macui
