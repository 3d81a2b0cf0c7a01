// Opening a vault file in place: the file is decrypted into the program's
// private folder (0700, files 0600), the copy is opened with its default
// application, and copies of document types are watched: each change to a
// copy is written back into the vault by a transfer job of the one job
// runner.
//
// Threads: Open runs on an open worker of its own, Pass on the watcher
// (CopyWatcher), CleanUp on the user-interface thread after the watcher
// stopped. The guard makes an export and a write-back exclusive. The jobs,
// the launches, the messages and the questions go through
// OpenInPlaceProgram, the program's side of it, which hands what needs a
// window to the main window (windows live on the user-interface thread
// only).
//
// A change is never lost: one seen while another job runs is told once
// (OpenNotice::Busy) and written back after that job; a failed write-back leaves the
// copy where it is (the vault file is replaced only by a complete new one).
// At the end one last pass writes back what changed since the pass before
// (an edit saved just before Quit), and a copy is kept only while it
// differs from the vault's file.
//
// A kept copy never blocks its file: opened again, a copy identical to the
// vault's file is simply replaced, and for one that differs the user
// chooses (KeptCopyChoice). Copies an earlier run left (a crash, a kill)
// are put in order after the next login (SweepLeftovers).
#ifndef APP_OPEN_IN_PLACE_H
#define APP_OPEN_IN_PLACE_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/transfer_job.h"
#include "app/transfer_report.h"

namespace app {

// What opening in place tells the user, with a detail; each program says
// it in its own words.
enum class OpenNotice {
    None,
    FileLocked,      // something else stands where the copy goes; detail: the copy's path
    Busy,            // another job runs: try again later
    Failed,          // a job, a launch or a folder failed; detail: what or where, when known
    CopyKept,        // the edited copy is kept outside the vault; detail: where
    UnsafeVaultPath, // the vault path's names cannot stand for a file on the computer
};

// The answers to "a copy kept outside the vault differs from the vault's
// file".
enum class KeptCopyChoice {
    WriteBack,        // the kept copy goes into the vault and is opened
    OpenVaultVersion, // the kept copy is replaced by the vault's file
    KeepBoth,         // the kept copy moves to a free numbered name beside
    Cancel,           // the question was closed: nothing changes
};

// What the sweep after a login did with a copy an earlier run left.
struct LeftoverStep {
    enum Kind {
        WrittenBack, // it differed, the user let it go into the vault: removed
        Removed,     // it was the same as the vault's file
        Kept,        // it differs and stays (the user's choice, or its write-back failed)
    } kind;
    std::string copyPath;
    std::string vaultPath;
};

// How often the watcher looks at the copies.
constexpr std::chrono::milliseconds kWatchInterval{500};

// The extensions whose copies are written back (letter case aside).
bool IsWatchedExtension(const std::string &name);

// What tells a changed copy: editors that save by writing a new file and
// renaming it over the old one change the inode, others the time or size.
struct CopyStamp {
    int64_t modifiedNs = 0;
    int64_t size = 0;
    uint64_t device = 0, inode = 0;
    bool operator==(const CopyStamp &o) const = default;
};
// false when nothing, or something else than a regular file, is at path.
bool ReadCopyStamp(const std::string &path, CopyStamp *stamp);

class OpenInPlaceProgram {
  public:
    virtual ~OpenInPlaceProgram() = default;
    // Runs job through the program's one job runner and waits for it; false
    // (nothing run) while another job runs.
    virtual bool RunJob(TransferJobPtr job, JobOutcome *outcome) = 0;
    virtual bool Launch(const std::string &path, std::string *error) = 0;
    // Something to show the user.
    virtual void Tell(OpenNotice notice, const std::string &detail) = 0;
    // vaultPath was written back: the vault pane shows it.
    virtual void WrittenBack(const std::string & /*vaultPath*/) {}
    // Runs read where the storage core may be used while no job runs (the
    // user-interface thread); false, nothing run, while a job runs.
    virtual bool WithVault(const std::function<void()> &read) = 0;
    // copyPath, kept outside the vault, differs from the vault's file.
    // Without anyone to ask, nothing changes.
    virtual KeptCopyChoice AskKeptCopy(const std::string & /*copyPath*/) {
        return KeptCopyChoice::Cancel;
    }
    // After a login: whether copyPath, left by an earlier run and differing
    // from the vault's file, goes into the vault. Without anyone to ask, it
    // stays.
    virtual bool AskWriteBackLeftover(const std::string & /*copyPath*/) { return false; }
};

// Whether the computer file copyPath holds exactly the bytes of the vault
// file vaultPath (false when either cannot be read). Needs the core.
bool SameAsVaultFile(const std::string &copyPath, const std::string &vaultPath);

// A free name beside path for a file moved aside: "a (2).txt", "a (3).txt",
// ... (nothing at all stands there).
std::string FreeNumberedName(const std::string &path);

class OpenInPlace {
  public:
    // root: the private folder the copies are made in (it exists).
    OpenInPlace(std::string root, OpenInPlaceProgram &program);

    // The open worker: export, open, watch. None, or what was told.
    OpenNotice Open(const std::string &vaultPath);
    // One pass of the watcher over the copies.
    void Pass();
    // After a login, on the user-interface thread: the copies of the root
    // that this run did not make, left by an earlier one. Each one the same
    // as the vault's file is removed; for each that differs the user is
    // asked whether it goes into the vault, and it is removed once it is
    // there. Empty folders go; the root stays. Once per run.
    std::vector<LeftoverStep> SweepLeftovers();
    // At the end (watcher stopped): removes the copies of this run but those
    // whose edits are not in the vault, the folders left empty, and the
    // root when nothing is left (a copy kept by an earlier run stays). A
    // copy whose edits were not written back but whose bytes are the vault
    // file's is not kept. Returns the copies kept now.
    std::vector<std::string> CleanUp();
    // The end with the vault still there: one last pass, then CleanUp.
    std::vector<std::string> Finish();

    // Where the copy of vaultPath lives; empty for an unsafe path.
    std::string CopyPathOf(const std::string &vaultPath) const;
    const std::string &Root() const { return root_; }
    bool Watching(const std::string &copy);

  private:
    struct Copy {
        std::string vaultPath;
        bool watched = false;
        CopyStamp seen;       // the copy as last looked at
        bool pending = false; // changed and not yet in the vault
        bool toldBusy = false;
        bool failed = false; // its last write-back failed
    };
    // false when a job ran and failed or another job runs (told).
    bool WriteBack(const std::string &copyPath, Copy &copy);
    bool MakeCopyFolders(const std::string &vaultPath);
    // A copy this run did not make stands at copyPath: compared and, when
    // it differs, put to the user. None when the open goes on: *exportIt
    // then says whether the file is exported as usual (false: the copy went
    // into the vault and is opened as it is); otherwise what was told (or
    // CopyKept, untold, when the question was closed).
    OpenNotice ResolveKeptCopy(const std::string &copyPath, const std::string &vaultPath,
                               bool *exportIt);
    // Exports vaultPath over copyPath (replacing an older copy); None, or
    // why the job did not complete (Failed is told by the job itself).
    OpenNotice Export(const std::string &vaultPath, const std::string &copyPath);
    OpenNotice Launch(const std::string &copyPath, const std::string &vaultPath,
                      const CopyStamp &now);
    void PassLocked();
    // Removes the files in gone and the folders left empty below folder;
    // true when folder is empty then.
    bool CleanFolder(const std::string &folder, const std::vector<std::string> &gone);

    std::string root_;
    OpenInPlaceProgram &program_;
    std::mutex guard_;
    std::map<std::string, Copy> copies_; // by copy path
    bool swept_ = false;
};

// The watcher thread: a pass every kWatchInterval until stopped.
class CopyWatcher {
  public:
    explicit CopyWatcher(OpenInPlace &open) : open_(open) {}
    ~CopyWatcher() { Stop(); }
    void Start();
    // Waits for a pass that is under way.
    void Stop();

  private:
    OpenInPlace &open_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

} // namespace app

#endif
