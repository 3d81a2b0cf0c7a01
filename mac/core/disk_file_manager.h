// The program's one gateway to the vault on its drive: open, create the
// account, log in, change the password, the hint, log out, and the usage
// text of the drive. It stands on the shared session (app/session.h),
// which takes the vault's lock like every program of the project and puts
// right a restore or format cut off earlier.
//
// Threads: every call is queued on the manager's one serial queue and runs
// there, in the order the calls were made; its completion is then handed
// to the main poster, exactly once. Calls may come from any thread. The
// state accessors (mountSucess, isLogin, currentDiskPath) may be read from
// any thread.
//
// The vault tree: the manager keeps the tree it loaded and changes it on
// its queue as the vault changes (a new folder's entry put in, removed
// entries taken out, a renamed entry and the paths below it renewed). The
// windows never see that tree: a call that loads, changes or searches it
// hands over a copy (VaultTreeCopy) that the window owns, and a call about
// an entry names it by a wrapper of the window's copy, which the manager
// finds in its own tree by full path and folder flag.
//
// States: idle (nothing open) -> open succeeded with code 1 (a vault, go to
// login) or 0 (no vault yet, go to account creation) -> logged in; log out
// returns to idle from anywhere. A failed open leaves nothing open.
#ifndef MAC_CORE_DISK_FILE_MANAGER_H
#define MAC_CORE_DISK_FILE_MANAGER_H

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/open_in_place.h"
#include "app/transfer_job.h"
#include "backup/backup_slots.h"
#include "backup_settings.h"
#include "backup_store.h"
#include "disk_result.h"
#include "job_watcher.h"
#include "main_poster.h"
#include "platform/os/serial_queue.h"
#include "protect_file_wrapper.h"

namespace mac {

using DiskResultBlock = std::function<void(const XXDiskResultObjct &)>;

// The successValue of the calls on the tree: the manager's tree as the call
// left it, copied for the caller.
struct VaultTreeCopy {
    ProtectWrapperPtr container; // the container above the root
    // In that copy: the new folder, the renamed entry, the matches of a
    // search (folders first); empty for the others.
    std::vector<ProtectWrapperPtr> items;
    // The load: full paths of the folders left empty because their index is
    // that of a folder above them (isLoopedFolder).
    std::vector<std::string> loopedFolders;
};

// The successValue of a transfer job's completion, success or failure
// alike.
struct JobEnd {
    app::JobOutcome outcome;
    // The user ended the job: by Cancel (in the progress or a question) or
    // by answering a failure Stop. Nothing more is to be said.
    bool endedByUser = false;
    // The manager's tree after the job.
    VaultTreeCopy tree;
};
// How a backup or a restore ended: success, a failure's text, and the text
// to show after a success ("" for the dialog's own).
using BackupResultBlock =
    std::function<void(bool success, const std::string &errorText, const std::string &successText)>;

// The success codes of open.
inline constexpr int kOpenNoVault = 0;     // go to account creation
inline constexpr int kOpenVaultExists = 1; // go to login

class XXDiskFileManager {
  public:
    // The program's manager. It ends the program (its terminate handler)
    // when the drive it serves goes away (XXDiskTool's removal notice).
    static XXDiskFileManager &shareDiskFileManager();

    // One manager talks to the storage core at a time (the core keeps one
    // vault for the process); tests make their own.
    XXDiskFileManager();
    ~XXDiskFileManager();
    XXDiskFileManager(const XXDiskFileManager &) = delete;
    XXDiskFileManager &operator=(const XXDiskFileManager &) = delete;

    // Where completions run (default: on the queue's thread, at once).
    void setMainPoster(MainPoster poster);
    // What ends the program when its drive goes; run through the poster
    // (default: quick_exit).
    void setTerminateHandler(std::function<void()> handler);

    bool mountSucess() const { return mounted_; }
    bool isLogin() const { return loggedIn_; }
    std::string currentDiskPath() const;

    // A drive went away: when it is the one served, the program ends.
    void diskRemoved(const std::string &volumePath);

    // "Used: 12.34%     Free: 5.67GB" for the drive served, in the active
    // language; a fixed zero text when nothing is open.
    std::string diskUsedStateString() const;

    void startManagerWithDiskPath(const std::string &path, DiskResultBlock complete);
    void createAccountWithPassword(const std::string &password, const std::string &tip,
                                   DiskResultBlock complete);
    void loginWithPassword(const std::string &password, DiskResultBlock complete);
    void changePasswordWithOld(const std::string &oldPassword, const std::string &newPassword,
                               const std::string &riminder, DiskResultBlock complate);
    // The hint stored in the vault; "" when there is none or nothing is open.
    void acquirePasswordTip(std::function<void(const std::string &)> complete);
    // Drops the calls still waiting (each completes as "not opened", code
    // "1" of its area), asks the running one to stop, and once it has
    // ended, closes the vault.
    void logOutComplate(DiskResultBlock complete);

    // Loads the vault tree anew: success 0 with successValue a
    // VaultTreeCopy; "5+1" code "1" when nothing is open. Every entry is
    // listed, files of 0 bytes too; times are local time. A folder that
    // does not list stays empty, and so does a folder met again below
    // itself (loopedFolders).
    void acquireProtectFileWithComplate(DiskResultBlock complete);

    // Makes the folder name in folderPath (a full path; "" or "/" the
    // root) and puts its wrapper into the tree: success 0 with a
    // VaultTreeCopy whose items hold the new folder. "6+1" codes: "1" not
    // opened, "2" not logged in, "3" empty name, "4" a name checkFileName
    // refuses; "6+0" "fs_mkdir--E" with the core's errno E (17: the name is
    // taken, in any letter case).
    void createDirInFolderPath(const std::string &folderPath, const std::string &name,
                               DiskResultBlock complate);

    // Renames the entry wrapper names (a wrapper of a copy) to newName; a
    // file whose new name has no extension keeps its old one (report.txt
    // to summary gives summary.txt). A change of letter case only is a
    // rename too; a name another entry holds, in any letter case, is
    // refused. Success 0 with a VaultTreeCopy whose items hold the renamed
    // entry (the paths below a folder renewed); a failure's errorTips is
    // the text to show: "String_98" for a name checkFileName refuses,
    // "String_97" when the vault refused, "String_104"/"String_106" when
    // not opened or not logged in. Failures leave the tree unchanged.
    void renameProtectWrapper(const ProtectWrapperPtr &wrapper, const std::string &newName,
                              DiskResultBlock complete);

    // Deletes the entries the wrappers name (of a copy) with everything
    // below them: the files first (a failure does not stop the others),
    // then, only when every file went, the folders deepest first. Success
    // 0, or "9+1" code "1" when anything stayed; either way successValue
    // is a VaultTreeCopy of the tree without what went.
    void removeProtectedFiles(const std::vector<ProtectWrapperPtr> &selected,
                              DiskResultBlock complate);

    // Searches the manager's tree below the folder at folderPath ("" or
    // "/": the whole vault) for names that hold key (case-sensitive,
    // literal): success 0 with a VaultTreeCopy whose items are the matches,
    // folders first, each in the order of a depth-first walk. "5+1" code
    // "1" when nothing is open.
    void searchFileWithKeyString(const std::string &key, const std::string &folderPath,
                                 DiskResultBlock complete);

    // The number of files below the folder at folderPath and their total
    // size, counted in the manager's tree: success 0 with successValue a
    // SizeAndFileNum; "5+1" code "1" when nothing is open, code "2" when no
    // folder has that path.
    void protectWrapperSizeAndFileNum(const std::string &folderPath, DiskResultBlock complete);

    // Deletes the vault: the calls still waiting are dropped (as log out
    // drops them), the running one is asked to stop, the core lets go of
    // the vault (nothing is open afterwards) and the vault folder goes
    // (backup/format.h). true when the vault folder was deleted.
    void formatDisk(std::function<void(bool formatted)> complete);

    // The transfer jobs (disk_file_jobs.cpp). Each runs on the queue, one at
    // a time, through the shared transfer engine, and asks and tells through
    // watcher; its completion's successValue is a JobEnd. Refusals before
    // anything moves, with second part 1, in the job's area ("8" add, "7"
    // save, "12" copy or move): "1" not opened, "2" not logged in, "3"
    // nothing selected, "4" no target, "9" the one entry a folder into
    // itself or below itself (of several, the watcher is asked whether such
    // folders are skipped), "10" the entries are already in the target. A job that went
    // through is a success (code 0), what it left out and skipped in its
    // JobEnd; otherwise a failure with code "7" (a folder) or "8" (a file)
    // and errorFileName, or code "11" when it was cancelled or stopped. The
    // manager's tree is read again from the vault after a job that changed
    // it.
    //
    // Computer files and folders into the vault folder toFolder (a wrapper
    // of a copy; null: no target).
    void startEncoderSelectedFilePath(const std::vector<std::string> &computerPaths,
                                      const ProtectWrapperPtr &toFolder, JobWatcher watcher,
                                      DiskResultBlock complate);
    // Vault entries into the computer folder toComputerFolder ("" none).
    void startDecoderSelectedProtectFile(const std::vector<ProtectWrapperPtr> &selected,
                                         const std::string &toComputerFolder, JobWatcher watcher,
                                         DiskResultBlock complateBlock);
    // Vault entries copied (isCopy) or moved into the vault folder toFolder.
    void operateDiskFile(const std::vector<ProtectWrapperPtr> &selected,
                         const ProtectWrapperPtr &toFolder, bool isCopy, JobWatcher watcher,
                         DiskResultBlock complate);
    // Cancels the running job (any thread): it stops after its current
    // piece and leaves nothing cut short.
    void cancelJob();

    // For another program that asks for vault entries as files (a paste
    // into a file manager, a drop on it): decrypted copies of the entries
    // at vaultPaths saved into folder by one save job, waiting for it (on
    // the main loop: another program is waiting for the answer). The
    // paths of the copies that came whole, in order; nothing while a
    // transfer job runs (or starts before the export does), whose
    // questions need the main loop.
    std::vector<std::string> exportForOtherProgram(const std::vector<std::string> &vaultPaths,
                                                   const std::string &folder);

    // Opening a vault file: a decrypted copy of file in a fresh private
    // folder (0700; the file 0600) below the cache folder; complete gets
    // its path, or "" when no whole copy could be made.
    void cacheFileToComputer(const ProtectWrapperPtr &file,
                             std::function<void(const std::string &)> complete);
    // Where those copies go (default: the application-data folder's
    // "CorvaneUSBENC/cacheFolder").
    void setCacheFolder(const std::string &folder);
    // The cache folder, and the copies in it that this run did not make:
    // those an earlier run kept because they were changed.
    std::string cacheFolder() const;
    std::vector<std::string> copiesKeptEarlier() const;
    // At the end: the copies made since the start that are as they were
    // written go, with their folders; those changed since stay, and are
    // returned. Not on the queue.
    std::vector<std::string> cleanCacheFiles();
    // Backup and restore (backup_store.h) and their settings
    // (backup_settings.h), queued like every call; progress and results
    // come through the main poster. The backup root follows the location
    // setting of the open vault, in the user's folders (setBackupFolders).
    void setBackupFolders(const backup::SpecialFolders &folders);
    backup::SpecialFolders backupFolders() const;
    // A backup named with the local date and time it begins at, pruned
    // afterwards when automatic pruning is on. A vault not open fails with
    // the text of "no vault".
    void backUpDiskDataProgressBlock(CopyProgressBlock progress, BackupResultBlock result);
    // The backups in the backup root, oldest first.
    void allBackUpFolders(std::function<void(const std::vector<BackupFolder> &)> complete);
    // Puts the backup folder path in place of the drive's vault. Once the
    // copy is checked, the core lets go of the vault (nothing is open
    // afterwards, as after a format), whether the swap then succeeds or
    // not; isLogin tells which. A failure or a cancel leaves the vault as it
    // was.
    void RestoreDiskDataWithSelectedPath(const std::string &path, CopyProgressBlock progress,
                                         BackupResultBlock result);
    // Ask the backup or restore queued or running to stop.
    void cancelBackup();
    void cancelRestore();
    // The four settings of the open vault (the defaults when nothing is
    // open), and writing them, each setter's answer handed back.
    void acquireBackupSettings(std::function<void(const BackupSettings &)> complete);
    void saveBackupSettings(const BackupSettings &settings,
                            std::function<void(const BackupSettingsWritten &)> complete);

    // Tree helpers that work on any tree (a window's copy too).
    // Each child's parentFolderPath becomes its folder's full path, below
    // wrapper, depth first; a file is left alone.
    static void wrapperChangeSubFilePath(XXProtectFileWrapper &wrapper);
    // For a folder: itself, then each folder below it, depth first, into
    // folders (folderLever its depth, wrapper's own parentLevel + 1), and
    // each file below it into files. A file adds nothing.
    static void seperateProtectFolderWrapper(const ProtectWrapperPtr &wrapper,
                                             std::vector<ProtectWrapperPtr> &folders,
                                             std::vector<ProtectWrapperPtr> &files,
                                             int64_t parentLevel = 0);
    // The folders, then the files, at or below wrapper whose names hold
    // key (the tree's own wrappers).
    static std::vector<ProtectWrapperPtr> searchFileWithKeyString(const std::string &key,
                                                                  const ProtectWrapperPtr &wrapper);

    // Blocks until every call made so far has run (not from a completion
    // that runs on the queue). For tests and the program's end.
    void waitUntilIdle();

  private:
    // Queues work, which returns the result that complete then gets
    // through the poster; a long step checks the stop token. area names
    // the refusal used when it is dropped.
    void enqueue(const char *area, std::function<XXDiskResultObjct(const std::stop_token &)> work,
                 DiskResultBlock complete);
    void post(MainTask task) const;
    // On the queue: the tree loaded when there is none yet.
    const ProtectWrapperPtr &treeOnQueue(const std::stop_token &stop);
    XXDiskResultObjct loadTreeOnQueue(const std::stop_token &stop);
    // On the queue: the core lets go of the vault (format, restore);
    // nothing is open afterwards.
    void releaseOnQueue();
    // On the queue: runs job with watcher's questions; area is the job's.
    XXDiskResultObjct runJobOnQueue(const char *area, const app::TransferJobPtr &job,
                                    const JobWatcher &watcher, const std::stop_token &stop);
    // A success (or failure) carrying a copy of the tree and of items.
    VaultTreeCopy copyOnQueue(const std::vector<ProtectWrapperPtr> &items) const;

    // Hands a backup's or restore's outcome and progress to the poster.
    BackupResultBlock postedResult(BackupResultBlock result) const;
    CopyProgressBlock postedProgress(CopyProgressBlock progress) const;

    mutable std::mutex mutex_; // guards path_, poster_, terminate_, folders_, runningJob_
    std::string path_;
    MainPoster poster_;
    std::function<void()> terminate_;
    std::atomic<bool> mounted_{false};
    std::atomic<bool> loggedIn_{false};
    std::atomic<bool> isCancelBackupAndRestore_{false};
    backup::SpecialFolders folders_;
    ProtectWrapperPtr tree_;                 // the queue's alone
    std::vector<std::string> loopedFolders_; // of the last load, the queue's
    app::TransferJobPtr runningJob_;         // guarded by mutex_
    std::string cacheFolder_;                // guarded by mutex_
    // The opened copies and how each was written, guarded by mutex_.
    std::vector<std::pair<std::string, app::CopyStamp>> opened_;
    os::serial_queue queue_; // last: its thread goes first
};

} // namespace mac

#endif
