// backup, restore and format: work on the vault folder as a whole, with
// plain file copies. The storage core is involved only for the vault's lock
// (and for the settings and format's password), held from the start to the
// end: a backup is never taken while another program changes the vault, and
// restore and format replace the vault only while no other program has it
// open.
//
// Backups live where the desktop program keeps them, planned by the same
// code (backup/): slots "Backup_<n>" in the folder "backup.location" names,
// as many kept as "auto.backup" and "back.number" say. So a backup made by
// either program is listed and restored by the other. Each copy is read
// back and compared with the original before it replaces a slot or the
// vault.
//
// Restore and format put a new folder (or none) in the vault's place while
// they hold the lock on the old one. A program that waited for the lock then
// finds that its folder was replaced, and the core locks the folder now in
// place instead (fs_lock): it never works on a vault it has not locked.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "backup/backup.h"
#include "backup/backup_slots.h"
#include "backup/leftovers.h"
#include "backup/restore.h"
#include "backup/slot_age.h"
#include "backup/vault_check.h"
#include "commands.h"
#include "dir_compare.h"
#include "fs/fs.h"
#include "host_tree.h"
#include "interrupt.h"
#include "password.h"
#include "progress.h"
#include "report.h"
#include "session.h"

using namespace backup;

namespace {

bool is_folder(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The backup settings from the mounted vault's configuration; no password
// is needed to read them. A drive without a vault has none: the defaults.
class vault_config_reader : public SettingsReader {
  public:
    bool Get(const std::string &key, std::string *value) override {
        std::unique_ptr<char, decltype(&free)> v(fs_config_get(key.c_str()), free);
        if (!v)
            return false;
        *value = v.get();
        return true;
    }
};

std::string backup_base(vault_config_reader &settings) {
    return BackupBaseFolder(settings, UserSpecialFolders());
}

// A copy's bytes on the bar; Ctrl-C becomes the copy's cancel flag, seen
// after the piece being copied.
class bar_progress : public CopyProgress {
  public:
    explicit bar_progress(progress_bar &bar) : bar_(bar) {}
    void Bytes(uint64_t done, uint64_t) override {
        bar_.set(done);
        if (interrupted())
            stop = true;
    }
    std::atomic<bool> stop{false};

  private:
    progress_bar &bar_;
};

// What backup and restore share: the bar over the copy and its read-back,
// and the read-back itself, which reports what differs.
struct verified_copy {
    verified_copy(uint64_t bytes, bool quiet)
        : bar(progress_wanted(quiet), 2 * bytes), progress(bar) {}
    CopyCheck check() {
        return [this](const std::string &original, const std::string &copy) {
            std::string what, why;
            if (compare_trees(original, copy, bar, what, why) == 0)
                return 0;
            bar.clear();
            report(what, why);
            reported = true;
            errno = EIO;
            return -1;
        };
    }
    // Reports a failed or cancelled copy (unless the check already did).
    void report_failure(const FolderOutcome &out, const std::string &where) {
        bar.clear();
        if (out.kind == FolderOutcome::Cancelled)
            report("", "interrupted");
        else if (!reported)
            report(where, host_reason(out.error));
    }
    progress_bar bar;
    bar_progress progress;
    bool reported = false;
};

// The total the bar counts for a copy of folder; reported when unreadable.
int copy_size(const std::string &folder, uint64_t &bytes) {
    int64_t n = tree_bytes(folder);
    if (n < 0) {
        report(folder, "cannot read: " + host_reason(errno));
        return EXIT_FAILED;
    }
    bytes = static_cast<uint64_t>(n);
    return EXIT_OK;
}

// Destructive commands ask first; scripts say --yes.
int confirm(const invocation &inv, const std::string &question) {
    if (inv.flag("yes"))
        return EXIT_OK;
    if (!isatty(0))
        return usage_error(inv.cmd.name,
                           "cannot ask for confirmation without a terminal: add --yes");
    if (confirm_on_terminal(question + " Type 'yes' to go on: ", "yes"))
        return EXIT_OK;
    report("", "cancelled; nothing was changed");
    return EXIT_FAILED;
}

// The slot a restore names: "3" or "Backup_3".
int parse_slot_argument(const std::string &text) {
    int n = ParseSlotName(text);
    return n >= 0 ? n : ParseSlotName("Backup_" + text);
}

// The vault folder a --from folder holds: the folder itself when it is a
// copy of a vault folder, or the copy inside it when it is a slot.
std::string backup_copy_in(const std::string &folder) {
    struct stat st;
    for (const std::string &copy : {folder, BackupCopyIn(folder)})
        if (stat(join_host_path(copy, "index").c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return copy;
    return {};
}

// "today", "1 day ago", "3 days ago".
std::string age_text(int64_t created, int64_t now) {
    int days = DaysBeforeToday(created, now);
    if (days == 0)
        return "today";
    return std::to_string(days) + (days == 1 ? " day ago" : " days ago");
}

int list_backups(const invocation &inv) {
    vault_session s(inv);
    int r = s.mount_for_create(inv.drive());
    if (r != EXIT_OK)
        return r;
    vault_config_reader settings;
    std::string base = backup_base(settings);
    std::vector<BackupSlot> slots = ListBackupSlots(base);
    if (slots.empty()) {
        printf("No backups in %s\n", base.c_str());
        return EXIT_OK;
    }
    printf("Backups in %s:\n", base.c_str());
    int64_t now = static_cast<int64_t>(time(nullptr));
    for (const BackupSlot &slot : slots) {
        int64_t bytes = tree_bytes(slot.path);
        std::string size = bytes < 0 ? "?" : format_bytes(static_cast<uint64_t>(bytes));
        printf("%-10s  %-12s  %10s  %s%s\n", SlotName(slot.number).c_str(),
               age_text(slot.created, now).c_str(), size.c_str(),
               LocalDateText(slot.created).c_str(),
               slot.damaged ? "  damaged (copy of a damaged vault)" : "");
    }
    return EXIT_OK;
}

// Without the password, a second question on the terminal: the vault's
// files are lost for good.
int confirm_forgotten(const invocation &inv) {
    if (!isatty(0))
        return usage_error(inv.cmd.name, "--forgot-password asks for a second confirmation on a "
                                         "terminal");
    if (confirm_on_terminal("Without the password nobody can check that this is the vault you "
                            "mean. Every file in it is lost for good. Type 'erase' to erase it: ",
                            "erase"))
        return EXIT_OK;
    report("", "cancelled; nothing was changed");
    return EXIT_FAILED;
}

// The check's findings, one line each, as 'vaultline check' names them.
VaultProblem report_problem(progress_bar &bar) {
    return [&bar](const std::string &item, const std::string &detail) {
        bar.clear();
        report(item.empty() ? "/" : item, detail);
    };
}

std::string items(int n) {
    return std::to_string(n) + (n == 1 ? " damaged or missing item" : " damaged or missing items");
}

// Checks the mounted, logged-in vault before it is backed up: EXIT_OK when
// it is sound or damaged_ok; *damaged tells which.
int check_before_backup(const invocation &inv, bool damaged_ok, bool *damaged) {
    progress_bar bar(progress_wanted(inv.quiet()), 0);
    int found = CheckMountedVault(report_problem(bar), [&bar](uint64_t done, uint64_t total) {
        bar.set_total(total);
        bar.set(done);
    });
    bar.clear();
    if (found < 0) {
        report(inv.drive(), "cannot check the vault: " + vault_reason(errno));
        return EXIT_FAILED;
    }
    *damaged = found > 0;
    if (found == 0)
        return EXIT_OK;
    if (damaged_ok) {
        report(inv.drive(), "the vault is damaged (" + items(found) +
                                "): the backup is kept and marked as a copy of a damaged vault");
        return EXIT_OK;
    }
    report(inv.drive(), "the vault is damaged (" + items(found) +
                            "): no backup was made, and the backups already there are "
                            "unchanged (--damaged-ok keeps a copy marked as damaged)");
    return EXIT_FAILED;
}

// What restore learns of the backup before it replaces anything.
struct backup_look {
    VaultVerdict current; // the drive's vault with the password (opening WrongPassword when
                          // it is another vault's password, Unreadable when not looked at)
    VaultVerdict backup;
};

// Whether the backup may replace the vault, from what the check found;
// EXIT_OK or the exit code of a refusal, reported. --damaged-ok and
// --other-vault (or an answer on the terminal) accept the doubts.
int judge_backup(const invocation &inv, const std::string &backup, const backup_look &look) {
    bool other = inv.flag("other-vault"), damaged_ok = inv.flag("damaged-ok");
    const VaultVerdict &b = look.backup;
    if (b.opening == VaultVerdict::NoVault) {
        report(backup, "not a vault backup: it has no root index");
        return EXIT_FAILED;
    }
    if (b.opening == VaultVerdict::Unreadable) {
        report(backup, "cannot check the backup: " + vault_reason(b.error));
        return EXIT_FAILED;
    }
    for (BackupDoubt doubt : DoubtsAbout(b, look.current)) {
        switch (doubt) {
        case BackupDoubt::OtherPassword:
            // With --other-vault the password given is the backup's own.
            if (other) {
                report(backup, "wrong password for this backup");
                return EXIT_NO_ACCESS;
            }
            report(backup, "this backup does not open with the vault's password: it is a backup of "
                           "another vault, or of this one from before its password changed "
                           "(--other-vault restores it, with the backup's own password); nothing "
                           "was changed");
            return EXIT_FAILED;
        case BackupDoubt::RootDamaged:
            if (!damaged_ok) {
                report(backup, "the backup is damaged: its root index cannot be opened; nothing "
                               "was changed (--damaged-ok restores it anyway)");
                return EXIT_FAILED;
            }
            report(backup,
                   "the backup's root index is damaged: restoring it anyway (--damaged-ok)");
            break;
        case BackupDoubt::Damaged:
            if (!damaged_ok) {
                report(backup, "the backup is damaged (" + items(b.damaged) +
                                   "); nothing was changed (--damaged-ok restores it anyway)");
                return EXIT_FAILED;
            }
            report(backup, "the backup is damaged (" + items(b.damaged) +
                               "): restoring it anyway (--damaged-ok)");
            break;
        case BackupDoubt::OtherVault: {
            if (other)
                break;
            const char *why = "this backup is of another vault: its keys differ from those of "
                              "the vault on the drive";
            if (isatty(0) && !inv.flag("yes") &&
                confirm_on_terminal(std::string(why) + ". Type 'other' to restore it anyway: ",
                                    "other"))
                break;
            report(backup, std::string(why) + "; nothing was changed (--other-vault restores it)");
            return EXIT_FAILED;
        }
        }
    }
    return EXIT_OK;
}

} // namespace

int run_backup(const invocation &inv) {
    if (inv.flag("list"))
        return list_backups(inv);
    vault_session s(inv); // held to the end: nothing changes the vault while it is copied
    int r = s.mount(inv.drive());
    if (r != EXIT_OK)
        return r;
    vault_config_reader settings;
    if (!ShouldBackUp(settings)) {
        report(inv.drive(), "no backup made: auto.backup is \"yes\" and back.number is not a "
                            "whole number of at least 1 (vaultline config DRIVE set back.number "
                            "5)");
        return EXIT_FAILED;
    }
    std::string vault = vault_dir_of(inv.drive()), base = backup_base(settings);
    if (is_inside(base, vault)) {
        report(base, "is inside the vault's own folder");
        return EXIT_FAILED;
    }
    // The check, as 'vaultline check' makes it: a damaged vault would push
    // good backups out of their slots. A root index that opens with no
    // password is damage too.
    bool damaged_ok = inv.flag("damaged-ok"), damaged = false;
    if ((r = s.unlock(inv)) == EXIT_FAILED && damaged_ok)
        damaged = true; // the root index is damaged (reported): copied as it is
    else if (r != EXIT_OK)
        return r;
    else if ((r = check_before_backup(inv, damaged_ok, &damaged)) != EXIT_OK)
        return r;
    uint64_t bytes = 0;
    if ((r = copy_size(vault, bytes)) != EXIT_OK)
        return r;
    verified_copy copy(bytes, inv.quiet());
    FolderOutcome out = RunBackup(vault, base, ReadRetention(settings), copy.progress,
                                  &copy.progress.stop, copy.check(), damaged);
    copy.bar.clear();
    if (out.kind != FolderOutcome::Done) {
        copy.report_failure(out, base);
        report("", "no backup was made; the backups already there are unchanged");
        return EXIT_FAILED;
    }
    for (const std::string &left : out.leftovers)
        report(left, "the backup worked, but this old folder of backups could not be deleted "
                     "(the next backup tries again)");
    printf("%s\n", out.result.c_str());
    return EXIT_OK;
}

int run_restore(const invocation &inv) {
    const std::string &drive = inv.drive();
    const std::string *from = inv.value("from");
    bool by_slot = inv.args.positional.size() > 1;
    if (by_slot == (from != nullptr))
        return usage_error(inv.cmd.name, "name one backup: a SLOT from 'vaultline backup DRIVE "
                                         "--list', or --from FOLDER");
    int slot = by_slot ? parse_slot_argument(inv.args.positional[1]) : -1;
    if (by_slot && slot < 0)
        return usage_error(inv.cmd.name, "'" + inv.args.positional[1] +
                                             "' is not a slot: write its number or Backup_<n>");
    int r = check_drive_folder(drive);
    if (r != EXIT_OK)
        return r;
    recover_interrupted(drive);
    // A damaged vault is replaced too: its folder is locked without a
    // password, and a drive without one gets an empty folder to lock.
    std::string vault = vault_dir_of(drive);
    bool had_folder = is_folder(vault);
    vault_session s(inv);
    if ((r = s.mount_for_create(drive)) != EXIT_OK)
        return r;
    std::string backup;
    if (by_slot) {
        vault_config_reader settings;
        std::string slot_path = join_host_path(backup_base(settings), SlotName(slot));
        if (!is_folder(slot_path)) {
            report(slot_path, "no such backup (vaultline backup DRIVE --list shows them)");
            return EXIT_FAILED;
        }
        backup = BackupCopyIn(slot_path);
    } else if ((backup = backup_copy_in(*from)).empty()) {
        report(*from, "not a vault backup: it has no index file");
        return EXIT_FAILED;
    }
    if (is_inside(backup, vault)) {
        report(backup, "is inside the vault's own folder");
        return EXIT_FAILED;
    }

    // The backup is checked with the vault's password, and compared with
    // the vault on the drive, before anything changes. The core keeps one
    // vault: the drive's is let go meanwhile and taken again afterwards.
    secret password;
    if ((r = read_password(inv, password)) != EXIT_OK)
        return r;
    backup_look look;
    if (s.vault_exists() && !inv.flag("other-vault")) {
        if (fs_login(password.c_str()) >= 0) {
            if (fs_key_id(look.current.keyId) == 0)
                look.current.opening = VaultVerdict::Opened;
        } else if (errno == EACCES && fs_diagnose_root(password.c_str()) != FS_ROOT_DAMAGED) {
            report(drive, "wrong password (a backup of another vault, or one from before the "
                          "password changed, is restored with --other-vault and its own "
                          "password)");
            return EXIT_NO_ACCESS;
        }
    }
    s.close();
    {
        progress_bar bar(progress_wanted(inv.quiet()), 0);
        look.backup = CheckVaultFolder(backup, password.c_str(), report_problem(bar),
                                       [&bar](uint64_t done, uint64_t total) {
                                           bar.set_total(total);
                                           bar.set(done);
                                       });
        bar.clear();
    }
    if ((r = judge_backup(inv, backup, look)) != EXIT_OK)
        return r;
    if ((r = s.mount_for_create(drive)) != EXIT_OK)
        return r;

    if (had_folder && (r = confirm(inv, "Replace the vault on " + drive + " with the backup " +
                                            backup + "?")) != EXIT_OK)
        return r;
    if (!s.vault_exists() && (r = s.lock_for_create()) != EXIT_OK)
        return r;
    uint64_t bytes = 0;
    if ((r = copy_size(backup, bytes)) != EXIT_OK)
        return r;
    // The core keeps the lock of the old folder through the swap; the
    // restored vault must open in its place (the old one still aside)
    // before the old one is deleted.
    std::function<int()> opens;
    if (look.backup.opening == VaultVerdict::Opened)
        opens = [&s, &password] { return s.reopen(password.c_str()); };
    verified_copy copy(bytes, inv.quiet());
    FolderOutcome out = RestoreVault(backup, drive, nullptr, copy.progress, &copy.progress.stop,
                                     copy.check(), opens);
    copy.bar.clear();
    if (out.kind != FolderOutcome::Done) {
        copy.report_failure(out, vault);
        report("", "the vault was not changed");
        if (!had_folder)
            rmdir(vault.c_str()); // the empty folder made for the lock
        return EXIT_FAILED;
    }
    for (const std::string &left : out.leftovers)
        report(left, "the restore worked, but this old vault folder could not be deleted (the "
                     "next restore or format tries again)");
    return EXIT_OK;
}

int run_format(const invocation &inv) {
    const std::string &drive = inv.drive();
    int r = check_drive_folder(drive);
    if (r != EXIT_OK)
        return r;
    recover_interrupted(drive);
    std::string vault = vault_dir_of(drive);
    if (!is_folder(vault)) {
        report(drive, "no vault on this drive");
        return EXIT_NO_ACCESS;
    }
    // The password proves that this is the vault meant; a lost one needs
    // --forgot-password and a second confirmation. A vault whose root index
    // is damaged is erased the same way.
    bool forgotten = inv.flag("forgot-password");
    vault_session s(inv);
    if (forgotten) {
        if ((r = s.mount_for_create(drive)) != EXIT_OK ||
            (!s.vault_exists() && (r = s.lock_for_create()) != EXIT_OK))
            return r;
    } else if ((r = s.open(inv)) != EXIT_OK) {
        if (r == EXIT_NO_ACCESS)
            report("", "nothing was erased (--forgot-password erases a vault whose password is "
                       "lost)");
        return r;
    }
    r = confirm(inv, "Erase the vault on " + drive + " and every file in it?");
    if (r == EXIT_OK && forgotten)
        r = confirm_forgotten(inv);
    if (r != EXIT_OK)
        return r;
    // What earlier restores or erases left beside the vault, named while the
    // vault is there and removed once this erase has gone through.
    std::vector<std::string> earlier = FindDriveLeftovers(drive);
    // Out of its place first, so that a cut-off erase never leaves half a vault.
    std::string doomed = UnusedPathBeside(vault, ".erasing");
    if (rename(vault.c_str(), doomed.c_str()) < 0) {
        report(vault, "cannot erase: " + host_reason(errno));
        return EXIT_FAILED;
    }
    FlushFolder(drive);
    if (RemoveLeftover(doomed) < 0) {
        report(doomed,
               "the vault is gone, but this leftover could not be deleted: " + host_reason(errno));
        return EXIT_FAILED;
    }
    for (const std::string &left : RemoveLeftovers(earlier))
        report(left, "the vault is gone, but this folder an earlier restore or erase left could "
                     "not be deleted (the next erase tries again)");
    return EXIT_OK;
}
