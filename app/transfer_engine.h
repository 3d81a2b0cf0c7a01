// The transfer engine: runs one job (add, save, move, delete) on the
// calling thread, walking the sources, asking the report when a
// destination exists, reporting progress, and ending with Finished or
// Failed. It knows nothing of windows.
//
// Order of a job: refuse it when it copies an item onto itself or a
// folder into itself (nothing moves); size every source; then transfer
// each source with everything below it, in the order given, through one
// walk for the sources and every folder below them. Data moves in 2 MiB
// pieces; progress is reported whenever the percentage changes, and a few
// times a second when only the current item does.
//
// The questions, and what their answers do:
// - a destination that exists (Conflict): Replace (a folder: Merge) goes
//   ahead, Skip keeps the source where it is, KeepBoth moves it to the
//   first free name "name(0).ext", "name(1).ext", ... beside the one there,
//   Cancel stops the job; "apply to all" makes the answer the job's for
//   every later conflict. A question closed unanswered merges a folder and
//   stops the job at a file;
// - a source that failed, with everything below it (Failure): Stop ends
//   the job as failed; Skip and SkipAll leave it as it is (what of it moved
//   stays) and go on with the next source, SkipAll for every later failure
//   too. Only a source is put to the report, not each file below it.
//
// Threads: the job's thread walks the sources, asks every question and
// makes every folder, in order. A file of one piece is then handed to a
// worker (task_pool), so that while one waits for the disk the others
// read, inflate and write; a file of several pieces waits for those and
// moves on the job's thread alone, so a cancel or a failure during it
// leaves every later source untouched. Progress is reported from the job's
// thread only, as workers finish. A cancel stops what has not started; a
// worker's failure stops the walk. Before a question is asked, the files
// decided on earlier land, so an answer that cancels leaves them done. Two names a destination
// might take for one another (letter case) never move at once: the later waits for the earlier to
// land, so its question is asked as before.
//
// What a step leaves behind:
// - a file is stored under its real name only once complete: a vault file
//   is published when it closes, a computer file is renamed into place, so
//   a failure or a cancel never leaves a cut-short file nor destroys the
//   one being replaced;
// - a move deletes a source only after its copy closed successfully, and
//   keeps a folder that still holds something (a child skipped, too large
//   or left out) without calling that a failure;
// - a job on the vault writes its folders together at its end (the
//   core's batched writing), except a move from the computer, whose
//   sources go as soon as their copies are on the drive;
// - a source that changes size while it is read fails its step and
//   is kept;
// - free space below a file's size stops the job as cancelled (DiskFull); a
//   drive that cannot be asked fails it; a file over 4 GiB for a
//   FAT destination is left out (FileTooLarge) and the job goes on. The free space
//   of a destination folder's drive is asked once and the files sent
//   there are counted off it; it is asked again whenever what is left
//   would not hold the next file, so a job never stops as full on the
//   count alone.
#ifndef APP_TRANSFER_ENGINE_H
#define APP_TRANSFER_ENGINE_H

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "drive_info.h"
#include "platform/os/computer_target.h"
#include "platform/os/parallel.h"
#include "side.h"
#include "transfer_report.h"
#include "transfer_source.h"

namespace app {

// Runs the whole job; the same outcome is given to the report's last call.
JobOutcome RunTransferJob(TransferJob &job, TransferReport &report,
                          DriveInfoSource &drives = SystemDriveInfo());

// The steps of one job, for RunTransferJob.
class TransferEngine {
  public:
    TransferEngine(TransferJob &job, TransferReport &report, DriveInfoSource &drives);
    JobOutcome Run();

    // Where an item goes: its path for the report and the vault, and its
    // names below the destination folder for the computer.
    struct Place {
        std::string path;
        std::vector<std::string> steps;
    };

    // One item with everything below it.
    StepResult TransferTree(const SourceItem &source, const Place &destination);
    // One file: deleted, or checked (room, conflict) and then copied or
    // moved, on the job's thread or by a worker (see Threads above).
    StepResult CopyOneFile(const SourceItem &source, Place destination);
    // GoAhead, Merge (into the folder there), Skipped, Cancelled or Closed.
    // exists (when given) tells whether something is at destination; an
    // answer KeepBoth moves destination to a free numbered name (GoAhead).
    StepResult CheckConflict(Place &destination, bool isDirectory, bool *exists = nullptr);

  private:
    // A file decided on: what moves where; carried out on any thread.
    struct FileStep {
        SourceItem source;
        Place destination;
        bool replace = false;         // a computer file there is replaced
        os::ComputerFolderPtr folder; // a computer destination's folder
        size_t source_index = 0;      // the job's source it lies in
    };
    enum class Pumped { Done, Stopped, Failed };
    // slot: the worker carrying the step out, or JobSlot() on the job's thread.
    StepResult MoveFile(const FileStep &step, size_t slot);
    // Hands step to a worker.
    void Submit(const FileStep &step);
    // A worker's step failed.
    void WorkerFailed(const FileStep &step);
    // Copies item's bytes to sink. With overlap (a file of several pieces,
    // on the job's thread), each piece is handed to sink on a second thread
    // while the next one is read; sink then sets errno itself.
    Pumped PumpBytes(SideFile &source, const SourceItem &item, const std::string &destination,
                     size_t slot, const std::function<int(const char *, int)> &sink,
                     bool overlap = false);
    StepResult StoreInVault(SideFile &source, const FileStep &step, size_t slot, bool *stopped);
    StepResult StoreOnComputer(SideFile &source, const FileStep &step, size_t slot, bool *stopped);
    StepResult RoomForFile(const SourceItem &source, const Place &destination);
    // Waits for the files handed to workers, reporting progress meanwhile.
    void Settle();
    size_t JobSlot() const { return buffers_.size() - 1; }
    char *Buffer(size_t slot);
    StepResult SourcePass();
    StepResult WalkSources();
    // The walk: items into folder, each with everything below it. sources:
    // the items are the job's own sources, whose failures the report
    // decides on.
    StepResult TransferItems(const std::vector<SourceItem> &items, const Place &folder,
                             bool sources);
    // After a source failed: true when the report lets the job go on.
    bool SkipFailure();
    // The first free "name(n).ext" beside destination, for KeepBoth.
    bool TakeFreeNumberedName(Place &destination);
    bool ReadsVaultFiles() const;
    int MakeDir(const Place &destination);
    bool Exists(const Place &destination);
    int RemoveSourceDir(const SourceItem &source);
    Place Below(const Place &folder, const std::string &name) const;
    // Records the failure of a step on path; returns StepResult::Failed.
    StepResult Fail(const std::string &path, const std::string &why, int error);
    void ReportProgress();
    bool Cancelled() const { return job_.state.cancel.load(); }
    bool Stopping() const { return Cancelled() || workerFailed_.load(); }
    bool Moving() const { return job_.mode == kModeMove; }
    bool Deleting() const { return job_.mode == kModeDelete; }

    TransferJob &job_;
    const SourceRules rules_; // what the job leaves out of its sources
    TransferReport &report_;
    DriveInfoSource &drives_;
    JobOutcome outcome_;
    os::ComputerTarget computer_;
    VaultLoopGuard loops_;
    std::unique_ptr<os::task_pool> pool_; // none for a delete
    // A piece and a look past its end: one per worker, the job's thread's last.
    std::vector<std::unique_ptr<char[]>> buffers_;
    std::unique_ptr<char[]> overlapBuffer_;   // the piece being written while the next is read
    std::map<std::string, VolumeKind> kinds_; // destination folder -> its file system
    std::map<std::string, uint64_t> room_; // destination folder -> bytes free after the files sent
    // Destinations handed to workers since they last settled, in lower case.
    std::set<std::string> moving_;
    // Whether a vault destination exists, without a lookup per file (its
    // rules in side.h: moving_ lets every name land before it is asked
    // about, and Settle forgets what was read).
    VaultNames vaultNames_;
    std::mutex failureMutex_; // outcome_.failure and stopped_, which workers set too
    std::atomic<bool> workerFailed_{false};
    // Files a worker did not start because another file had failed: moved
    // after all when the report lets the job go on past that failure.
    std::vector<FileStep> stopped_;
    bool failureStopped_ = false; // a failure was answered Stop
    size_t source_ = 0;           // the job's source the walk is in
    size_t failedSource_ = 0;     // the source of the first failure on a worker
    // What the last progress report said, and when.
    std::string current_, reportedName_;
    std::chrono::steady_clock::time_point reportedAt_{};
    // Sources that stay where they were (skipped, too large, left out): a
    // move keeps the folders that hold them.
    std::atomic<int> kept_{0};
};

} // namespace app

#endif
