// How results reach the windows' thread: the program gives a function that
// runs a task on its main loop (the window side posts it with an idle
// source); tests run the task at once.
#ifndef MAC_CORE_MAIN_POSTER_H
#define MAC_CORE_MAIN_POSTER_H

#include <functional>

namespace mac {

using MainTask = std::function<void()>;
using MainPoster = std::function<void(MainTask)>;

// Runs the task on the calling thread.
inline void RunInline(MainTask task) {
    task();
}

// The program's log domain; log lines are never shown to the user.
inline constexpr const char *kLogDomain = "corvane-usbenc";

} // namespace mac

#endif
