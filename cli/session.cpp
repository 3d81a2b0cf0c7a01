// Mount and login with the tool's messages and exit codes.
#include "session.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "backup/interrupted_swap.h"
#include "backup/unfinished_note.h"
#include "fs/fs.h"
#include "names.h"
#include "password.h"
#include "report.h"

using namespace backup;

// Takes a command from a drive folder to an unlocked vault, with a message for each failure on the
// way. attach() finishes interrupted work, mounts the drive and locks an existing vault; unlock()
// then asks for the password and login() tries it. The session remembers what it holds in mounted_
// and exists_, and in marked_ whether it wrote the note of unfinished work itself. close() uses
// these to clear that note and unmount.
std::string vault_dir_of(const std::string &drive) {
    std::string p = drive;
    // An empty drive gets no slash, as that would make the result a path from the root folder.
    if (!p.empty() && p.back() != '/')
        p += '/';
    return p + vault_dir_name;
}

int check_drive_folder(const std::string &drive) {
    struct stat st;
    // stat() follows symbolic links, so a link to a folder is accepted as the drive.
    if (stat(drive.c_str(), &st) < 0) {
        report(drive, "cannot open the drive folder: " + host_reason(errno));
        return EXIT_NO_ACCESS;
    }
    if (!S_ISDIR(st.st_mode)) {
        report(drive, "the drive must be a folder");
        return EXIT_NO_ACCESS;
    }
    return EXIT_OK;
}

// Finishes or reports what a cut-off restore or erase left on the drive. It remembers the last
// drive handled, so opening the same one again in this run neither repeats the work nor the
// messages.
void recover_interrupted(const std::string &drive) {
    static std::string done_for;
    static bool done = false;
    if (done && done_for == drive)
        return;
    done = true;
    done_for = drive;
    std::string vault = vault_dir_of(drive);
    for (const SwapRecovery &step : RecoverInterruptedSwap(drive)) {
        switch (step.kind) {
        case SwapRecovery::VaultPutBack:
            report(vault, "an earlier restore was cut off before the backup was in place: the "
                          "vault from before it was put back (from " +
                              step.path + "); run the restore again if it is still wanted");
            break;
        case SwapRecovery::EraseFinished:
            report(drive, "an earlier erase of the vault was cut off: it is finished now (" +
                              step.path + " deleted)");
            break;
        case SwapRecovery::CopyRemoved:
            report(step.path, "deleted: the unfinished copy of an earlier restore that was cut "
                              "off (the backup is still in its slot)");
            break;
        case SwapRecovery::ReplacedVaultKept:
            report(step.path, "the vault an earlier restore replaced is still on the drive (the "
                              "next 'vaultline restore' or 'vaultline format' deletes it)");
            break;
        case SwapRecovery::CopyKept:
            report(step.path, "an earlier restore onto this drive was cut off and this copy of "
                              "the backup may be incomplete: run the restore again");
            break;
        case SwapRecovery::Failed:
            report(step.path, "cannot finish an earlier restore or erase that was cut off: " +
                                  host_reason(step.error));
            break;
        }
    }
}

vault_session::vault_session(const invocation &inv, vault_access access)
    : command_(inv.cmd.name), access_(access), wait_(inv.flag("wait")) {}

// Leaves a note that is already there alone. marked_ then stays false, so close() does not clear
// the record of an earlier command's leftovers.
void vault_session::mark_in_progress() {
    if (ReadUnfinishedNote().present)
        return;
    // Best effort: a vault whose configuration cannot be written still takes files.
    marked_ = WriteUnfinishedNote(command_);
}

std::string vault_session::interrupted_command() const {
    return ReadUnfinishedNote().writer;
}

std::string vault_session::unrecorded_reason() const {
    return ReadUnfinishedNote().reason;
}

void vault_session::note_not_recorded(const std::string &reason) {
    // Best effort: a drive too full for this keeps the note it has, and
    // the mount's exit status and the system log still tell.
    if (WriteUnfinishedNote(command_, reason))
        marked_ = false;
}

void vault_session::forget_interrupted() {
    ClearUnfinishedNote();
}

// Returns true when lost changes were reported; attach() then skips mention_interrupted(), which
// would report on the same note a second time.
bool vault_session::mention_unrecorded() {
    UnfinishedNote note = ReadUnfinishedNote();
    if (note.reason.empty())
        return false;
    report(drive_,
           "the last changes made through a " + printable(UnfinishedWriterWords(note.writer)) +
               " were not recorded on the drive and are lost (" + printable(note.reason) + ")");
    // Told once to a command that changes the vault; the note of the
    // unfinished write stays for check.
    if (access_ == vault_access::write)
        WriteUnfinishedNote(note.writer);
    return true;
}

void vault_session::mention_interrupted() {
    // check finds the leftovers itself; restore and format replace them.
    std::string command = command_;
    if (command == "check" || command == "restore" || command == "format")
        return;
    std::string cut_off = interrupted_command();
    if (!cut_off.empty())
        report(drive_, "an earlier " + printable(UnfinishedWriterWords(cut_off)) +
                           " was cut off and may have left unused data: 'vaultline check " +
                           drive_ + " --clean' removes it");
}

// Takes an exclusive lock for writing, a shared one for reading and none when the session asks for
// no access. extra_flags are added to each attempt.
int vault_session::take_lock(int extra_flags) {
    if (access_ == vault_access::none)
        return EXIT_OK;
    int kind = access_ == vault_access::write ? FS_LOCK_EXCLUSIVE : FS_LOCK_SHARED;
    // The first attempt does not wait, even with --wait, so that the message about waiting appears
    // only when another program really holds the lock.
    if (fs_lock(kind | extra_flags) == 0)
        return EXIT_OK;
    if (errno == EWOULDBLOCK && wait_) {
        if (isatty(STDERR_FILENO))
            report(drive_, "waiting while another program uses the vault...");
        if (fs_lock(kind | extra_flags | FS_LOCK_WAIT) == 0)
            return EXIT_OK;
    }
    // Looks at the errno of the latest attempt: the first one, or the waiting one, which may have
    // been interrupted or may find the vault gone.
    if (errno == EWOULDBLOCK) {
        report(drive_, "the vault is in use by another program (--wait waits for it)");
        return EXIT_FAILED;
    }
    if (errno == ENOENT) { // erased or replaced meanwhile
        report(drive_, "no vault on this drive");
        return EXIT_NO_ACCESS;
    }
    report(vault_dir_of(drive_), errno == EINTR ? std::string("interrupted")
                                                : "cannot lock the vault: " + host_reason(errno));
    return EXIT_FAILED;
}

// For a drive that had no vault: attach() returns before locking in that case, so the command that
// creates one takes the lock here.
int vault_session::lock_for_create() {
    return take_lock(FS_LOCK_CREATE);
}

int vault_session::attach(const std::string &drive) {
    int r = check_drive_folder(drive);
    if (r != EXIT_OK)
        return r;
    drive_ = drive;
    // Before the mount, so that a vault this step puts back is the one the mount finds.
    recover_interrupted(drive);
    // Three kinds of result: negative is a failure with errno, 0 means a vault is there, and a
    // positive value is itself an error number, with ENOENT for a drive without a vault.
    int m = fs_mount(drive.c_str());
    if (m < 0) {
        report(drive, "cannot open the drive: " + host_reason(errno));
        return EXIT_FAILED;
    }
    // Set before the vault's own state is judged, so that close() unmounts even when the vault
    // cannot be read.
    mounted_ = true;
    exists_ = m == 0;
    if (m != 0 && m != ENOENT) {
        report(vault_dir_of(drive), "cannot read the vault: " + host_reason(m));
        return EXIT_FAILED;
    }
    // Success without a vault: mount() turns this into an error, while mount_for_create() lets it
    // through.
    if (!exists_)
        return EXIT_OK;
    r = take_lock(0);
    if (r != EXIT_OK)
        return r;
    // Only now, with the lock held if the session takes one, is the note read.
    bool unrecorded = mention_unrecorded();
    if (access_ == vault_access::write && !unrecorded)
        mention_interrupted();
    return r;
}

int vault_session::mount(const std::string &drive) {
    int r = attach(drive);
    if (r != EXIT_OK)
        return r;
    if (!exists_) {
        report(drive, "no vault on this drive (create one with 'vaultline init " + drive + "')");
        return EXIT_NO_ACCESS;
    }
    return EXIT_OK;
}

int vault_session::mount_for_create(const std::string &drive) {
    return attach(drive);
}

// When accepted is given, it receives the password that was typed, for instance for a later
// reopen(); otherwise the password is wiped on return.
int vault_session::unlock(const invocation &inv, secret *accepted) {
    secret own;
    secret &password = accepted ? *accepted : own;
    // A person at the terminal may mistype: three tries, with the hint
    // after a wrong one. A script's password is wrong at once.
    int tries = password_from_terminal(inv) ? password_tries : 1;
    for (int i = 1;; i++) {
        int r = read_password(inv, password);
        if (r != EXIT_OK)
            return r;
        r = login(password.c_str(), i < tries);
        // Only a wrong password leads to another try; damage or another failure returns at once.
        // With three tries, i runs from 1 to 3, and login() may show the hint after the first two.
        if (r != EXIT_NO_ACCESS || i >= tries)
            return r;
    }
}

int vault_session::login(const char *password, bool will_retry) {
    if (fs_login(password) >= 0)
        return EXIT_OK;
    // Kept because the diagnosis and the reporting below may change errno.
    int err = errno;
    // EACCES alone does not prove a wrong password, as a damaged root index can give it too. The
    // diagnosis separates the two, so that nobody keeps typing passwords at a vault that none can
    // open.
    if (err == EACCES && fs_diagnose_root(password) != FS_ROOT_DAMAGED) {
        // The hint's buffer is released with free(), and a null one is left alone. The text goes
        // through printable(), since it may hold control characters.
        std::unique_ptr<char, decltype(&free)> hint(will_retry ? fs_get_prompt() : nullptr, free);
        std::string shown_hint = hint && *hint ? " (hint: " + printable(hint.get()) + ")" : "";
        report(drive_, "wrong password" + shown_hint);
        return EXIT_NO_ACCESS;
    }
    if (err == EACCES || err == EBADF) {
        report(drive_, "the vault's root index is damaged: it cannot be opened with any password "
                       "(restore a backup with 'vaultline restore')");
        return EXIT_FAILED;
    }
    report(drive_, "cannot unlock the vault: " + vault_reason(err));
    return EXIT_FAILED;
}

int vault_session::open(const invocation &inv) {
    int r = mount(inv.drive());
    return r != EXIT_OK ? r : unlock(inv);
}

// Mounts, locks and logs in again on the drive attached before. It prints nothing: the caller gets
// -1 with errno, and after a failure past the mount the session stays mounted until close().
int vault_session::reopen(const char *password) {
    close();
    int m = fs_mount(drive_.c_str());
    if (m < 0)
        return -1;
    mounted_ = true;
    if (m != 0) {
        // A positive result carries its error number itself, so it is moved to errno, where
        // callers look. A missing vault counts as a failure here, unlike in attach().
        errno = m;
        return -1;
    }
    // The lock was given up with the mount: another program may have taken
    // it in between, so wait for it rather than fail the check.
    int kind = access_ == vault_access::write ? FS_LOCK_EXCLUSIVE : FS_LOCK_SHARED;
    if (access_ != vault_access::none && fs_lock(kind | FS_LOCK_WAIT) < 0)
        return -1;
    return fs_login(password) < 0 ? -1 : 0;
}

void vault_session::close() {
    // The note is cleared while the drive is still mounted, and only if this session wrote it.
    // Both flags are reset below, so a second call does nothing.
    if (mounted_ && marked_)
        ClearUnfinishedNote();
    marked_ = false;
    if (mounted_)
        fs_umount();
    mounted_ = false;
}
