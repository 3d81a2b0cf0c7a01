// backup, restore and format: work on the vault folder as a whole, with
// plain file copies. The storage core is involved only for the vault's lock
// (and format's password), held from the start to the end: a backup is
// never taken while another program changes the vault, and restore and
// format replace the vault only while no other program has it open.
//
// Restore and format put a new folder (or none) in the vault's place while
// they hold the lock on the old one. A program that waited for the lock then
// finds that its folder was replaced, and the core locks the folder now in
// place instead (fs_lock): it never works on a vault it has not locked.
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "commands.h"
#include "dir_copy.h"
#include "host_tree.h"
#include "password.h"
#include "report.h"
#include "session.h"

namespace {

std::string timestamp() {
    time_t now = time(nullptr);
    struct tm tm;
    char buf[32];
    localtime_r(&now, &tm);
    strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool is_folder(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A path next to base that does not exist yet: base, base-2, base-3, ...
std::string fresh_path(const std::string &base) {
    std::string p = base;
    struct stat st;
    for (int n = 2; lstat(p.c_str(), &st) == 0; n++)
        p = base + "-" + std::to_string(n);
    return p;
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

// Copies src to a new folder dst and compares the copy; on failure the
// copy is removed and the reason reported.
int copy_and_verify(const std::string &src, const std::string &dst, bool quiet) {
    int64_t bytes = tree_bytes(src);
    if (bytes < 0) {
        report(src, "cannot read: " + host_reason(errno));
        return EXIT_FAILED;
    }
    progress_bar bar(progress_wanted(quiet), 2 * static_cast<uint64_t>(bytes));
    std::string what, why, ignored;
    int r = copy_tree(src, dst, bar, what, why);
    if (r == 0 && compare_trees(src, dst, bar, what, why) < 0)
        r = -1;
    if (r == 0)
        return EXIT_OK;
    bar.clear();
    report(what, why);
    remove_tree(dst, ignored);
    return EXIT_FAILED;
}

// Swaps the copy at staging in place of the vault folder; the old vault is
// set aside first and put back if the swap fails.
int swap_in(const std::string &drive, const std::string &staging) {
    std::string vault = vault_dir_of(drive);
    std::string aside = fresh_path(vault + ".previous-" + timestamp());
    bool had_vault = is_folder(vault);
    if (had_vault && rename(vault.c_str(), aside.c_str()) < 0) {
        report(vault, "cannot set the current vault aside: " + host_reason(errno));
        return EXIT_FAILED;
    }
    if (rename(staging.c_str(), vault.c_str()) < 0) {
        int err = errno;
        if (had_vault)
            rename(aside.c_str(), vault.c_str());
        report(vault, "cannot put the backup in place: " + host_reason(err));
        return EXIT_FAILED;
    }
    sync_folder(drive);
    std::string what;
    if (had_vault && remove_tree(aside, what) < 0)
        report(what,
               "the restore worked, but the old vault could not be deleted: " + host_reason(errno));
    return EXIT_OK;
}

int replace_with_backup(const std::string &drive, const std::string &backup, bool quiet) {
    std::string staging = vault_dir_of(drive) + ".restoring";
    std::string what;
    if (remove_tree(staging, what) < 0) { // left by a restore that was cut off
        report(what, "cannot clear an old restore attempt: " + host_reason(errno));
        return EXIT_FAILED;
    }
    int r = copy_and_verify(backup, staging, quiet);
    if (r != EXIT_OK) {
        report("", "the vault was not changed");
        return r;
    }
    return swap_in(drive, staging);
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

} // namespace

int run_backup(const invocation &inv) {
    const std::string &dest = inv.args.positional[1];
    vault_session s(inv); // held to the end: nothing changes the vault while it is copied
    int r = s.mount(inv.drive());
    if (r != EXIT_OK)
        return r;
    std::string vault = vault_dir_of(inv.drive());
    struct stat st;
    if (stat(dest.c_str(), &st) < 0 || !S_ISDIR(st.st_mode)) {
        report(dest, "the destination must be an existing folder");
        return EXIT_FAILED;
    }
    if (is_inside(dest, vault)) {
        report(dest, "is inside the vault's own folder");
        return EXIT_FAILED;
    }
    std::string copy = fresh_path(join_host_path(dest, "vaultline-backup-" + timestamp()));
    r = copy_and_verify(vault, copy, inv.quiet());
    if (r != EXIT_OK)
        return r;
    sync_folder(dest);
    printf("%s\n", copy.c_str());
    return EXIT_OK;
}

int run_restore(const invocation &inv) {
    const std::string &drive = inv.drive(), &backup = inv.args.positional[1];
    int r = check_drive_folder(drive);
    if (r != EXIT_OK)
        return r;
    struct stat st;
    if (stat(join_host_path(backup, "index").c_str(), &st) < 0 || !S_ISREG(st.st_mode)) {
        report(backup, "not a vault backup: it has no index file");
        return EXIT_FAILED;
    }
    std::string vault = vault_dir_of(drive);
    if (is_inside(backup, vault)) {
        report(backup, "is inside the vault's own folder");
        return EXIT_FAILED;
    }
    bool had_folder = is_folder(vault);
    if (had_folder && (r = confirm(inv, "Replace the vault on " + drive + " with the backup " +
                                            backup + "?")) != EXIT_OK)
        return r;
    // A damaged vault is replaced too: its folder is locked without a
    // password, and a drive without one gets an empty folder to lock.
    vault_session s(inv);
    if ((r = s.mount_for_create(drive)) != EXIT_OK ||
        (!s.vault_exists() && (r = s.lock_for_create()) != EXIT_OK))
        return r;
    r = replace_with_backup(drive, backup, inv.quiet());
    if (r != EXIT_OK && !had_folder)
        rmdir(vault.c_str()); // the empty folder made for the lock
    return r;
}

int run_format(const invocation &inv) {
    const std::string &drive = inv.drive();
    int r = check_drive_folder(drive);
    if (r != EXIT_OK)
        return r;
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
    // Out of its place first, so that a cut-off erase never leaves half a vault.
    std::string doomed = fresh_path(vault + ".erasing-" + timestamp());
    if (rename(vault.c_str(), doomed.c_str()) < 0) {
        report(vault, "cannot erase: " + host_reason(errno));
        return EXIT_FAILED;
    }
    sync_folder(drive);
    std::string what;
    if (remove_tree(doomed, what) < 0) {
        report(what,
               "the vault is gone, but this leftover could not be deleted: " + host_reason(errno));
        return EXIT_FAILED;
    }
    return EXIT_OK;
}
