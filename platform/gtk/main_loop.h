// Work handed to the GTK main loop from any thread: the one way a worker's
// result reaches the windows, which live on the main thread only.
#pragma once

#include <functional>

namespace gtkui {

// Runs task on the thread of the default main context, at its next turn
// (at once when called there with no turn under way is not promised: it
// always waits for the loop). Safe from any thread.
void PostToMainLoop(std::function<void()> task);

} // namespace gtkui
