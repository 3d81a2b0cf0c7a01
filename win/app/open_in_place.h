// Opening a vault file in place: the file is decrypted into the program's
// private folder (0700, files 0600), the copy is opened with its default
// application, and copies of document types are watched: each change to a
// copy is written back into the vault by a transfer job of the one job
// runner.
//
// Threads: Open runs on an open worker of its own, Pass on the watcher
// (CopyWatcher), CleanUp on the user-interface thread after the watcher
// stopped. The guard makes an export and a write-back exclusive. The jobs
// and the messages go through OpenInPlaceHost, which the program gives to
// the main window (windows live on the user-interface thread only).
//
// A change is never lost: one seen while another job runs is told once
// (807) and written back after that job; a failed write-back leaves the
// copy where it is (the vault file is replaced only by a complete new one)
// and the copy is kept at the end, as is one that still differs from what
// was written back.
#ifndef WIN_APP_OPEN_IN_PLACE_H
#define WIN_APP_OPEN_IN_PLACE_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win/app/transfer_job.h"
#include "win/app/transfer_report.h"

constexpr int kMsgFileLocked = 806;
constexpr int kMsgBusy = 807;
constexpr int kMsgJobFailed = 819;
// The edited copy is kept outside the vault; %s is where.
constexpr int kMsgCopyKept = 5402;
// A vault path whose names cannot stand for a file on the computer.
constexpr int kMsgUnsafeVaultPath = 5403;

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

class OpenInPlaceHost {
  public:
    virtual ~OpenInPlaceHost() = default;
    // Runs job through the program's one job runner and waits for it; false
    // (nothing run) while another job runs.
    virtual bool RunJob(TransferJobPtr job, JobOutcome *outcome) = 0;
    virtual bool Launch(const std::string &path, std::string *error) = 0;
    // A message to show; detail fills its %s.
    virtual void Tell(int messageId, const std::string &detail) = 0;
    // vaultPath was written back: the vault pane shows it.
    virtual void WrittenBack(const std::string & /*vaultPath*/) {}
};

class OpenInPlace {
  public:
    // root: the private folder the copies are made in (it exists).
    OpenInPlace(std::string root, OpenInPlaceHost &host);

    // The open worker: export, open, watch. 0, or the message told.
    int Open(const std::string &vaultPath);
    // One pass of the watcher over the copies.
    void Pass();
    // At the end (watcher stopped): removes the copies of this run but those
    // whose edits are not in the vault, the folders left empty, and the
    // root when nothing is left (a copy kept by an earlier run stays).
    // Returns the copies kept now.
    std::vector<std::string> CleanUp();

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
    // Removes the files in gone and the folders left empty below folder;
    // true when folder is empty then.
    bool CleanFolder(const std::string &folder, const std::vector<std::string> &gone);

    std::string root_;
    OpenInPlaceHost &host_;
    std::mutex guard_;
    std::map<std::string, Copy> copies_; // by copy path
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

#endif
