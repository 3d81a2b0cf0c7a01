// Opening the vault of a drive: checking the drive folder, mounting, taking
// the vault's lock, asking for the password and unlocking. The vault is
// unmounted (and its lock released) when the session goes away. One session
// per process: the core keeps one vault.
//
// The lock: a command that changes the vault holds it exclusively, one that
// only reads holds it shared (the command table says which), from the mount
// to the end of the session. A vault another program holds is refused at
// once ("in use by another program", EXIT_FAILED) unless --wait was given.
#ifndef CLI_SESSION_H
#define CLI_SESSION_H

#include <string>

#include "commands.h"
#include "fs/fs_format.h"

class secret;

class vault_session {
  public:
    // The lock the command's table entry names, or another one for a
    // command whose access depends on its arguments (config, check --clean).
    explicit vault_session(const invocation &inv) : vault_session(inv, inv.cmd.access) {}
    vault_session(const invocation &inv, vault_access access);
    ~vault_session() { close(); }
    vault_session(const vault_session &) = delete;
    vault_session &operator=(const vault_session &) = delete;

    // Mounts the vault on drive and takes its lock. Returns an exit code;
    // anything but EXIT_OK has been reported (EXIT_NO_ACCESS when there is
    // no vault).
    int mount(const std::string &drive);
    // As mount, but a drive without a vault is fine (vault_exists() false);
    // then nothing is locked until lock_for_create.
    int mount_for_create(const std::string &drive);
    // Creates the vault folder when it is missing and locks it exclusively,
    // so that a vault can be created in it without another program's doing
    // the same.
    int lock_for_create();
    // Asks for the password and unlocks the mounted vault; on a terminal
    // a wrong password may be typed again. accepted, when given, receives
    // the password that worked.
    int unlock(const invocation &inv, secret *accepted = nullptr);
    // Unlocks with a password already read. A damaged root index is told
    // from a wrong password where its bytes allow; will_retry shows the
    // hint with "wrong password".
    int login(const char *password, bool will_retry = false);
    // Unmounts, mounts again, takes the lock again (waiting for it) and logs
    // in: proves that what an account operation wrote reads back. -1 with
    // errno.
    int reopen(const char *password);
    // mount + unlock: what most commands need.
    int open(const invocation &inv);

    bool vault_exists() const { return exists_; }
    void close();

    // Long writes (add, mount) note in the vault's configuration that they
    // are under way until the session ends: when one is cut off (killed,
    // power lost), the next command that changes the vault mentions the
    // unused data it may have left, once, with the command that removes it,
    // and check knows where such data comes from. A note already there
    // stays (its leftovers are still there) and this session adds none.
    void mark_in_progress();
    // Leaves the note in place when the session ends: the write did not end
    // cleanly and may have left unused data.
    void keep_in_progress_note() { marked_ = false; }
    // The command whose write was cut off, as the note names it; "" for none.
    std::string interrupted_command() const;
    // A mount whose acknowledged changes could not be recorded on the drive
    // (it ended with the drive refusing them): the note keeps the reason,
    // which every command on the drive then tells, until one that changes
    // the vault has told it.
    void note_not_recorded(const std::string &reason);
    // The reason the note keeps; "" when it keeps none.
    std::string unrecorded_reason() const;
    // Waits for the vault's lock instead of refusing it while another
    // program holds it (as --wait does).
    void wait_for_lock() { wait_ = true; }
    // After a clean-up that removed the leftovers (check --clean).
    void forget_interrupted();

  private:
    int attach(const std::string &drive);
    int take_lock(int extra_flags);
    void mention_interrupted();
    // Tells of changes a mount could not record; whether there were any.
    bool mention_unrecorded();

    const char *command_;
    vault_access access_;
    bool wait_;
    bool marked_ = false;
    std::string drive_;
    bool mounted_ = false;
    bool exists_ = false;
};

// The path of the vault folder on a drive.
std::string vault_dir_of(const std::string &drive);
constexpr const char *vault_dir_name = FS_VAULT_DIR_NAME;

// Finishes or undoes a restore or format that was cut off on drive
// (backup/interrupted_swap.h) and says what it did. Once per process and
// drive: every session does it when it attaches, before it decides whether
// the drive has a vault; restore and format do it before they look.
void recover_interrupted(const std::string &drive);

// Reports a missing or unusable drive folder; EXIT_OK when drive is a folder.
int check_drive_folder(const std::string &drive);

#endif
