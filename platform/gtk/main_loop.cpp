/*
 * Moves the task to the heap, where it outlives the caller's scope, has the default main context
 * run it once, then deletes it.
 */
#include "platform/gtk/main_loop.h"

#include <glib.h>

namespace gtkui {

void PostToMainLoop(std::function<void()> task) {
    auto *held = new std::function<void()>(std::move(task));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()> *>(data))();
            return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
}

} // namespace gtkui
