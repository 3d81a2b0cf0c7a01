// mount: the vault as a folder of the computer until it is unmounted. The
// command opens the vault like every other (password, lock, login) and
// hands it to the file system in fuse/.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "commands.h"
#include "fuse/vault_mount.h"
#include "report.h"
#include "session.h"

namespace {

// The mount outlives the shell's current folder (it moves to "/" in the
// background): paths are made absolute first.
std::string absolute(const std::string &path) {
    char real[PATH_MAX];
    return realpath(path.c_str(), real) ? std::string(real) : path;
}

// Reports and returns false unless path is an empty folder.
bool check_mount_point(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) < 0) {
        report(path, "cannot use the mount point: " + host_reason(errno));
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
        report(path, "cannot use the mount point: " + host_reason(errno));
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
};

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
            else {
                error = "unknown mount option '" + item + "' (known: ro, rw, allow_other)";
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
    settings.report = report;
    // A mount that writes is one long write from its first change on:
    // killed, it leaves the note that explains the unused data of the
    // changes it was storing.
    settings.first_change = [&session] { session.mark_in_progress(); };
    vault_fs::serve_result served = vault_fs::serve_vault(settings);
    if (served == vault_fs::serve_changes_lost)
        session.keep_in_progress_note();
    return served == vault_fs::serve_done ? EXIT_OK : EXIT_FAILED;
}
