// The transfer engine: runs one job (add, save, move, delete) on the
// calling thread, walking the sources, asking the report when a
// destination exists, reporting progress, and ending with Finished or
// Failed. It knows nothing of windows.
//
// Order of a job: refuse it when it copies an item onto itself or a
// folder into itself (nothing moves); size every source; then transfer
// each source with everything below it, in the order given. Data moves in
// 2 MiB pieces; the percentage is reported only when it changes.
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
// - a source that changes size while it is read fails its step (819) and
//   is kept;
// - free space below a file's size stops the job as cancelled (804); a
//   drive that cannot be asked fails it (819); a file over 4 GiB for a
//   FAT destination is left out (805) and the job goes on.
#ifndef WIN_APP_TRANSFER_ENGINE_H
#define WIN_APP_TRANSFER_ENGINE_H

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "computer_target.h"
#include "drive_info.h"
#include "side.h"
#include "transfer_report.h"
#include "transfer_source.h"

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
    int TransferTree(const SourceItem &source, const Place &destination);
    // One file: copied, moved or deleted.
    int CopyOneFile(const SourceItem &source, const Place &destination);
    // 1 go ahead, 11 merge into the folder, 5 skip, 2 cancel, 8 closed.
    int CheckConflict(const Place &destination, bool isDirectory);

  private:
    enum class Pumped { Done, Stopped, Failed };
    Pumped PumpBytes(SideFile &source, const SourceItem &item, const std::string &destination,
                     const std::function<int(const char *, int)> &sink);
    int StoreInVault(SideFile &source, const SourceItem &item, const Place &destination,
                     bool *stopped);
    int StoreOnComputer(SideFile &source, const SourceItem &item, const Place &destination,
                        bool *stopped);
    int RoomForFile(const SourceItem &source, const Place &destination);
    int SourcePass();
    int TransferChildren(const SourceItem &source, const Place &destination);
    int MakeDir(const Place &destination);
    bool Exists(const Place &destination);
    int RemoveSourceDir(const SourceItem &source);
    Place Below(const Place &folder, const std::string &name) const;
    // Records the failure of a step on path; returns kResultFailed.
    int Fail(const std::string &path, const std::string &why, int error);
    void ReportPercent();
    bool Cancelled() const { return job_.state.cancel.load(); }
    bool Moving() const { return job_.mode == kModeMove; }
    bool Deleting() const { return job_.mode == kModeDelete; }

    TransferJob &job_;
    TransferReport &report_;
    DriveInfoSource &drives_;
    JobOutcome outcome_;
    ComputerTarget computer_;
    VaultLoopGuard loops_;
    std::unique_ptr<char[]> buffer_;
    std::map<std::string, VolumeKind> kinds_; // destination folder -> its file system
    // Sources that stay where they were (skipped, too large, left out): a
    // move keeps the folders that hold them.
    int kept_ = 0;
};

#endif
