// A transfer job's windows: the progress window (bar, the item the job is
// at, the time left, Cancel), the questions it asks (a name that exists, an
// item that failed, each with "do the same for the rest"), and the message
// at its end.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "mac/core/disk_file_manager.h"

namespace macui {

enum class JobWindows { Add, Save, CopyOrMove };

struct JobStart {
    JobWindows kind = JobWindows::Add;
    bool isCopy = true; // for CopyOrMove: the message names copy or move
    // Starts the job with the watcher and the completion given.
    std::function<void(mac::JobWatcher, mac::DiskResultBlock)> start;
    // After the job, before its message: what the windows show changes.
    std::function<void(const mac::XXDiskResultObjct &)> ended;
};

void RunJobWithWindows(GtkWindow *parent, JobStart job);

} // namespace macui
