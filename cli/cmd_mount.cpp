// mount: the vault as a folder of the computer until it is unmounted. The
// command opens the vault like every other (password, lock, login) and
// hands it to the file system in fuse/. umount: the unmount that returns
// once the mount has stored everything and let go of the vault.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "commands.h"
#include "fuse/vault_mount.h"
#include "platform/os/mounts.h"
#include "report.h"
#include "session.h"
#include "vault_tree.h"

namespace {

// The mount outlives the shell's current folder (it moves to "/" in the
// background): paths are made absolute first.
std::string absolute(const std::string &path) {
    char real[PATH_MAX];
    if (realpath(path.c_str(), real))
        return real;
    // A dead mount point cannot be resolved itself: its folder can.
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || !realpath(folder.c_str(), real))
        return path;
    std::string out = real;
    return out == "/" ? out + name : out + "/" + name;
}

// The advice for a mount point that is the remains of a mount whose
// process is gone (the kernel answers ENOTCONN).
std::string dead_mount_hint(const std::string &path, int err) {
    return err == ENOTCONN
               ? " (a mount that ended without unmounting: 'fusermount3 -u " + path + "' clears it)"
               : "";
}

// Reports and returns false unless path is an empty folder.
bool check_mount_point(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) < 0) {
        int err = errno;
        report(path,
               "cannot use the mount point: " + host_reason(err) + dead_mount_hint(path, err));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        report(path, "the mount point must be an empty folder, not a file");
        return false;
    }
    struct dir_closer {
        void operator()(DIR *d) const { closedir(d); }
    };
    std::unique_ptr<DIR, dir_closer> dir(opendir(path.c_str()));
    if (!dir) {
        int err = errno;
        report(path,
               "cannot use the mount point: " + host_reason(err) + dead_mount_hint(path, err));
        return false;
    }
    while (dirent *d = readdir(dir.get())) {
        std::string name = d->d_name;
        if (name != "." && name != "..") {
            report(path, "the mount point must be an empty folder (it holds '" + name + "')");
            return false;
        }
    }
    return true;
}

struct mount_choices {
    bool read_only = false;
    bool allow_other = false;
    int idle_minutes = 0;
    unsigned umask = 077; // owner-only, as get saves files
};

// An octal mask of permission bits ("022"); false when item is none.
bool parse_umask(const std::string &text, unsigned &out) {
    char *end = nullptr;
    unsigned long v = strtoul(text.c_str(), &end, 8);
    if (text.empty() || *end || v > 0777 || text.find_first_of("+-") != std::string::npos)
        return false;
    out = static_cast<unsigned>(v);
    return true;
}

// -o takes the usual comma-separated list; only what the mount supports.
bool parse_choices(const invocation &inv, mount_choices &out, std::string &error) {
    if (const std::string *o = inv.value("options")) {
        std::stringstream list(*o);
        std::string item;
        while (std::getline(list, item, ',')) {
            if (item == "ro")
                out.read_only = true;
            else if (item == "rw")
                out.read_only = false;
            else if (item == "allow_other")
                out.allow_other = true;
            else if (item.rfind("umask=", 0) == 0) {
                if (!parse_umask(item.substr(6), out.umask)) {
                    error = "umask= takes an octal mask from 000 to 777, such as 022";
                    return false;
                }
            } else {
                error = "unknown mount option '" + item + "' (known: ro, rw, allow_other, umask=)";
                return false;
            }
        }
    }
    if (const std::string *idle = inv.value("idle")) {
        char *end = nullptr;
        long minutes = strtol(idle->c_str(), &end, 10);
        if (idle->empty() || *end || minutes < 1 || minutes > 100000) {
            error = "--idle takes a number of minutes from 1 to 100000";
            return false;
        }
        out.idle_minutes = static_cast<int>(minutes);
    }
    return true;
}

} // namespace

int run_mount(const invocation &inv) {
    mount_choices choices;
    std::string error;
    if (!parse_choices(inv, choices, error))
        return usage_error(inv.cmd.name, error);
    std::string drive = absolute(inv.drive());
    std::string mount_point = absolute(inv.args.positional.at(1));
    if (!check_mount_point(mount_point))
        return EXIT_FAILED;

    // A read-only mount shares the vault with other readers; any other holds
    // it alone for its whole life, as every program that writes does.
    vault_session session(inv, choices.read_only ? vault_access::read : vault_access::write);
    int r = session.mount(drive);
    if (r == EXIT_OK)
        r = session.unlock(inv);
    if (r != EXIT_OK)
        return r;

    vault_fs::mount_settings settings;
    settings.drive = drive;
    settings.mount_point = mount_point;
    settings.foreground = inv.flag("foreground");
    settings.read_only = choices.read_only;
    settings.allow_other = choices.allow_other;
    settings.idle_minutes = choices.idle_minutes;
    settings.umask = choices.umask;
    settings.max_depth = max_vault_depth;
    settings.report = report;
    // A mount that writes is one long write from its first change on:
    // killed, it leaves the note that explains the unused data of the
    // changes it was storing.
    settings.first_change = [&session] { session.mark_in_progress(); };
    // Changes acknowledged and then not recorded: the note says so, and the
    // next command on the drive tells it.
    settings.changes_not_recorded = [&session](std::string_view reason) {
        session.note_not_recorded(std::string(reason));
    };
    vault_fs::serve_result served = vault_fs::serve_vault(settings);
    if (served == vault_fs::serve_changes_lost)
        session.keep_in_progress_note();
    return served == vault_fs::serve_done ? EXIT_OK : EXIT_FAILED;
}

// The unmount to rely on before the drive is pulled: fusermount3 -u, then
// the wait for the mount's process to commit its last changes and give the
// vault's lock back (its shared lock is granted only then).
int run_umount(const invocation &inv) {
    const std::string &given = inv.args.positional.at(0);
    std::string mount_point = absolute(given);
    std::vector<os::mount_entry> mounts = os::read_mounts();
    const os::mount_entry *m = nullptr;
    for (const os::mount_entry &e : mounts)
        if (e.mount_point == mount_point)
            m = &e; // the last one mounted there is the one seen
    if (!m || m->type != "fuse.vaultline") {
        report(given, "not the mount point of a vault (see 'vaultline mount')");
        return EXIT_FAILED;
    }
    std::string drive = m->source;
    if (!vault_fs::unmount_with_fusermount(mount_point, false)) {
        report(given, "cannot unmount: a program may still use it (its files open, or its "
                      "current folder inside)");
        return EXIT_FAILED;
    }
    vault_session session(inv, vault_access::read);
    session.wait_for_lock();
    int r = session.mount(drive);
    if (r != EXIT_OK)
        return r;
    return session.unrecorded_reason().empty() ? EXIT_OK : EXIT_FAILED;
}
