// What the windows see of a transfer job of the disk file manager (add,
// save, copy or move): its progress and its questions, each handed to the
// main poster.
//
// A question stops the job where it is until it is answered: the answer
// comes back through the function handed with the question, once, on any
// thread; the job then goes on with the same item. A question left
// unanswered while the job is cancelled (lock, format, the program's end)
// counts as Cancel.
#ifndef MAC_CORE_JOB_WATCHER_H
#define MAC_CORE_JOB_WATCHER_H

#include <functional>
#include <string>

#include "app/transfer_report.h"
#include "disk_result.h"

namespace mac {

struct JobWatcher {
    // total and done bytes, and the name of the item the job is at.
    std::function<void(const app::JobProgress &)> progress;
    // name (the destination's last name) exists at the target: Replace,
    // Skip, KeepBoth or Cancel, with "apply to all".
    std::function<void(const std::string &name, bool isDirectory,
                       std::function<void(app::ConflictAnswer)> answer)>
        conflict;
    // An item failed, with everything below it: Skip, SkipAll or Stop.
    std::function<void(const app::TransferFailure &failure, bool isDirectory,
                       std::function<void(app::FailureChoice)> answer)>
        failure;
    // Of several entries copied or moved, the folder name would go into
    // itself: true skips it and every other such folder, false stops.
    std::function<void(const std::string &name, std::function<void(bool)> answer)> intoItself;
};

} // namespace mac

#endif
