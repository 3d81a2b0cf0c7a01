// A transfer job: what the user asked for (sources, a destination folder,
// the two sides and a mode) and the state that belongs to that one job
// while it runs (byte counts, the last percentage, cancel, the "apply to
// all" choice). Nothing here is shared between jobs: the next job starts
// with fresh state, so an "apply to all" answer never outlives its job.
//
// Paths: computer paths are ordinary paths; vault paths are relative to
// the vault root ("" is the root), '/' separated.
#ifndef APP_TRANSFER_JOB_H
#define APP_TRANSFER_JOB_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace app {

enum TransferMode {
    kModeCopy = 0,
    kModeMove = 1,   // copy, then delete the source
    kModeDelete = 2, // no copy, no destination
};

// How a step of the engine ended.
enum class StepResult {
    Done,      // also for a file left out for its size, and after a cancel
    GoAhead,   // no conflict, or the answer was to replace
    Cancelled, // the user cancelled
    Skipped,
    Closed, // the conflict question was closed without an answer
    Merge,  // the destination folder exists and its items are added to it
    Failed, // an open, read, write, close, create-folder or remove step failed
};

// The answer to "the destination exists".
enum class ConflictChoice {
    Replace,  // a file is replaced; a folder is merged into
    Merge,    // a folder: its items go into the one there (a file: as Replace)
    Skip,     // the item stays where it is
    KeepBoth, // the item goes to a free numbered name beside the one there
    Cancel,   // the job stops
    Closed,   // the question went unanswered: a file is kept (the job notes it), a folder merged
};

// The answer to "an item failed".
enum class FailureChoice {
    Stop,    // the job ends as failed
    Skip,    // the item stays as it is and the job goes on
    SkipAll, // so for this failure and every later one of the job
};

// Why a job was refused before anything moved.
enum class Refusal {
    None,
    IntoItself,   // a folder into itself or below itself
    SameCopyPath, // an item copied onto itself
    SameCutPath,  // an item moved onto itself
};

// What a job is: each program titles its progress by it.
enum class JobKind {
    Transfer,
    Delete,
    Backup,
    Format,
    Restore,
    Tidy,
    OpenedCopy, // a vault file copied out to be opened, or its copy written back
};

// Written by the worker, except cancel, which any thread may set (the
// progress window's Cancel, drive removal, shutdown).
struct TransferState {
    std::atomic<uint64_t> totalBytes{0};
    std::atomic<uint64_t> doneBytes{0};
    int lastPercent = 100; // so that the first report (0) is always sent
    std::atomic<bool> cancel{false};
    // An answer given "for all": every later conflict of the job takes it.
    bool applyToAll = false;
    ConflictChoice standing = ConflictChoice::Replace;
    bool skipAllFailures = false; // a failure was answered SkipAll

    // doneBytes * 100 / totalBytes, truncated; 0 while nothing is to move.
    int Percent() const;
};

struct TransferJob {
    std::vector<std::string> sources; // in the order the user chose them
    bool sourceOnComputer = true;
    std::string destinationFolder; // empty for a delete
    bool destinationOnComputer = false;
    TransferMode mode = kModeCopy;
    JobKind kind = JobKind::Transfer;
    // The children of a computer folder whose names begin with "." go too
    // (false: they are not transferred, and not reported either).
    bool hiddenInFolders = true;
    TransferState state;
};
using TransferJobPtr = std::shared_ptr<TransferJob>;

// Any transfer between the sides: vault paths are made normal.
TransferJobPtr MakeTransferJob(std::vector<std::string> sources, bool sourceOnComputer,
                               std::string folder, bool destinationOnComputer, TransferMode mode);
// The jobs the vault pane starts.
// Computer files and folders into a vault folder.
TransferJobPtr MakeAddJob(std::vector<std::string> computerPaths, std::string vaultFolder);
// Vault items into a computer folder.
TransferJobPtr MakeSaveJob(std::vector<std::string> vaultItems, std::string computerFolder);
// Vault items into another vault folder.
TransferJobPtr MakeMoveJob(std::vector<std::string> vaultItems, std::string vaultFolder);
// Items of one side deleted with everything below them.
TransferJobPtr MakeDeleteJob(std::vector<std::string> items, bool onComputer);

// Whether the job writes or deletes anything in the vault.
bool ChangesVault(const TransferJob &job);

// Why the job must not start, or Refusal::None. Only a job within one side
// can be refused: an item onto itself (vault names compare without regard
// to ASCII letter case), or a folder into itself or below itself (compared
// component by component, so "a" is not above "ab").
Refusal CheckJobPaths(const TransferJob &job);

// Path helpers of the engine. A vault path in its one spelling: its
// components joined by '/', no leading or trailing separator.
std::string NormalVaultPath(const std::string &path);
// The last component ("a/b/" gives "b").
std::string LastPathName(const std::string &path);
// dir and name joined as the side writes paths ("" is the vault root).
std::string JoinOnSide(const std::string &dir, const std::string &name, bool onComputer);

} // namespace app

#endif
