// Making the mount, serving it and taking it down: libfuse's session, the
// move to the background, the signals that end it and the idle timer.
#include "vault_mount.h"

#include <spawn.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

#include "idle_timer.h"
#include "periodic_thread.h"
#include "spill_file.h"
#include "vault_ops.h"

extern char **environ;

namespace vault_fs {

namespace {

// A value inside libfuse's -o list: commas and backslashes escaped.
std::string option_value(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == ',' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string mount_options(const mount_settings &s) {
    std::string o = "fsname=" + option_value(s.drive) + ",subtype=vaultline,default_permissions";
    if (s.read_only)
        o += ",ro";
    if (s.allow_other)
        o += ",allow_other";
    return o;
}

} // namespace

bool unmount_with_fusermount(const std::string &mount_point, bool quiet) {
    std::vector<const char *> argv = {"fusermount3", "-u"};
    if (quiet)
        argv.push_back("-q");
    argv.insert(argv.end(), {"--", mount_point.c_str(), nullptr});
    pid_t pid;
    if (posix_spawnp(&pid, "fusermount3", nullptr, nullptr, const_cast<char **>(argv.data()),
                     environ) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// How often an idle mount is looked at: the unmount comes at most this
// long after the idle time.
constexpr std::chrono::seconds idle_check_every{15};

// The idle timer when the mount has an idle time.
std::unique_ptr<periodic_thread> start_idle_timer(mount_state &st) {
    if (st.settings.idle_minutes <= 0)
        return nullptr;
    const std::string &mount_point = st.settings.mount_point;
    auto watch = std::make_shared<idle_watch>(
        st.activity, int64_t{st.settings.idle_minutes} * 60,
        [&mount_point] { return unmount_with_fusermount(mount_point, true); });
    return std::make_unique<periodic_thread>([watch] { return !watch->check(monotonic_seconds()); },
                                             idle_check_every);
}

// The thread that commits the batch of changes when they pause.
std::unique_ptr<periodic_thread> start_batch_commits(mount_state &st) {
    if (!st.batched)
        return nullptr;
    return std::make_unique<periodic_thread>(
        [&st] {
            commit_if_due(st);
            return true;
        },
        commit_check_every);
}

// Failures go to the system log as well: a mount in the background has
// no terminal.
mount_settings logging_failures(const mount_settings &settings) {
    mount_settings s = settings;
    s.report = [report = settings.report](std::string_view what, std::string_view reason) {
        syslog(LOG_ERR, "%.*s: %.*s", static_cast<int>(what.size()), what.data(),
               static_cast<int>(reason.size()), reason.data());
        if (report)
            report(what, reason);
    };
    return s;
}

} // namespace

serve_result serve_vault(const mount_settings &given) {
    openlog("vaultline", LOG_PID, LOG_USER);
    const mount_settings settings = logging_failures(given);
    mount_state st(settings);
    if (!settings.read_only && begin_batch(st) < 0) {
        settings.report(settings.drive,
                        std::string("cannot batch the changes: ") + strerror(errno));
        return serve_not_mounted;
    }
    st.spill_folder = default_spill_folder();
    if (st.spill_folder.empty()) {
        settings.report("", std::string("cannot make a private folder for files being written: ") +
                                strerror(errno));
        return serve_not_mounted;
    }
    std::string options = mount_options(settings);
    std::vector<const char *> argv = {"vaultline", "-o", options.c_str()};
    fuse_args args =
        FUSE_ARGS_INIT(static_cast<int>(argv.size()), const_cast<char **>(argv.data()));
    const fuse_operations &ops = vault_operations();
    fuse *f = fuse_new(&args, &ops, sizeof ops, &st);
    if (!f) {
        settings.report(settings.mount_point, "cannot start the mount");
        return serve_not_mounted;
    }
    if (fuse_mount(f, settings.mount_point.c_str()) != 0) {
        settings.report(settings.mount_point, "cannot mount the vault here (is /dev/fuse usable?)");
        fuse_destroy(f);
        return serve_not_mounted;
    }
    fuse_session *se = fuse_get_session(f);
    // libfuse sets its handlers only where none is set; the tool's own
    // Ctrl-C flag would keep the mount up.
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        signal(sig, SIG_DFL);
    fuse_set_signal_handlers(se);
    // From here the mount is ready: the parent ends with 0, the child serves.
    fuse_daemonize(settings.foreground ? 1 : 0);

    int loop_result;
    {
        std::unique_ptr<periodic_thread> idle = start_idle_timer(st);
        std::unique_ptr<periodic_thread> commits = start_batch_commits(st);
        loop_result = fuse_loop_mt(f, nullptr);
    }
    fuse_remove_signal_handlers(se);
    fuse_unmount(f);
    int failed = store_all_pending(st) + st.failed_stores;
    int commit_error = end_batch(st);
    fuse_destroy(f);
    if (loop_result < 0)
        settings.report(settings.mount_point,
                        std::string("the mount ended unexpectedly: ") + strerror(-loop_result));
    if ((commit_error || failed) && settings.changes_not_recorded)
        settings.changes_not_recorded(commit_error ? strerror(commit_error)
                                                   : std::to_string(failed) +
                                                         " file(s) could not be stored");
    return failed || commit_error || loop_result < 0 ? serve_changes_lost : serve_done;
}

} // namespace vault_fs
