// How a running transfer job talks to whoever watches it: a narrow
// interface with do-nothing defaults, called on the job's worker thread.
// The program's implementation sends the worker messages below to the
// progress window and waits for each; tests answer from a script. The
// engine never sees a window.
#ifndef APP_TRANSFER_REPORT_H
#define APP_TRANSFER_REPORT_H

#include <string>
#include <vector>

#include "backup/vault_check.h"
#include "transfer_job.h"

namespace app {

// The messages the worker sends to the progress window (WM_USER based).
enum TransferMessage : unsigned {
    MsgProgress = 1025,     // wParam: the percentage
    MsgJobFinished = 1026,  // closes the progress window
    MsgJobFailed = 1028,    // message 819, then closes the progress window
    MsgDiskFull = 1030,     // message 804
    MsgFileTooLarge = 1031, // message 805
    MsgSameCutPath = 1035,  // message 5302
    MsgRestoreDoubt = 1036, // wParam: a RestoreDoubt; asks the user; nonzero restores anyway
    MsgConflict = 1094,     // asks the user; the answer is the result
};

// What a restore's check found in the backup that only the user can
// accept, before anything is replaced (vault_jobs.h).
using RestoreDoubt = backup::BackupDoubt;

struct ConflictAnswer {
    int result = kResultGoAhead; // 1 replace, 5 skip, 2 cancel, 8 closed
    bool applyToAll = false;
};

// Something of the source that the job did not transfer, and why in words.
struct LeftOutItem {
    std::string path;
    std::string why;
};

struct TransferFailure {
    std::string path; // the file or folder at fault
    std::string why;  // what failed, in words
    int error = 0;    // errno, when the system gave one
};

struct JobOutcome {
    int result = kResultDone; // the last step's result
    Refusal refused = kRefuseNone;
    bool failed = false; // ended with Failed (message 819)
    bool cancelled = false;
    bool diskFull = false;
    TransferFailure failure;           // when failed
    std::vector<LeftOutItem> leftOut;  // special files, links to folders, unsafe names
    std::vector<std::string> tooLarge; // files over 4 GiB for a FAT destination
    // Folders of ours a backup or restore could not delete afterwards (its
    // own or an earlier one's); the next one tries again.
    std::vector<std::string> notDeleted;
};

class TransferReport {
  public:
    virtual ~TransferReport() = default;
    // The percentage changed.
    virtual void Progress(int /*percent*/) {}
    // destination exists. Without anyone to ask, the job replaces.
    virtual ConflictAnswer Conflict(const std::string & /*destination*/, bool /*isDirectory*/) {
        return {};
    }
    // A restore asks whether to go on with a backup its check doubts.
    // Without anyone to ask, it does not.
    virtual bool RestoreAnyway(RestoreDoubt /*doubt*/) { return false; }
    // The destination drive has less room than the file: the job stops.
    virtual void DiskFull(const std::string & /*destination*/) {}
    // The destination's file system cannot hold the file: it is left out.
    virtual void FileTooLarge(const std::string & /*source*/) {}
    // The job was refused before any data moved (816, 5301 or 5302).
    virtual void Refused(Refusal /*why*/) {}
    // The last call of a job: one or the other.
    virtual void Finished(const JobOutcome & /*outcome*/) {}
    virtual void Failed(const JobOutcome & /*outcome*/) {}
};

} // namespace app

#endif
