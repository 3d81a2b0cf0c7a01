// Making the mount, serving it and taking it down: libfuse's session, the
// move to the background, the signals that end it and the idle timer.
#include "vault_mount.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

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

// The unmount a user would type: it refuses while files are open, so an
// idle mount in use stays.
bool unmount_with_fusermount(const std::string &mount_point) {
    const char *argv[] = {"fusermount3", "-u", "-q", "--", mount_point.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "fusermount3", nullptr, nullptr, const_cast<char **>(argv), environ) !=
        0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Unmounts the vault once nothing has used it for the given minutes and no
// file is open.
class idle_timer {
  public:
    idle_timer(mount_state &st, int minutes) : st_(st), limit_(int64_t{minutes} * 60) {
        if (minutes > 0)
            thread_ = std::thread([this] { run(); });
    }
    ~idle_timer() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

  private:
    void run() {
        std::unique_lock<std::mutex> lock(m_);
        while (!cv_.wait_for(lock, std::chrono::seconds(check_every), [this] { return stop_; })) {
            bool idle = monotonic_seconds() - st_.last_activity >= limit_ && st_.open_handles == 0;
            if (idle && unmount_with_fusermount(st_.settings.mount_point))
                return;
        }
    }

    static constexpr int check_every = 15;
    mount_state &st_;
    int64_t limit_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace

int serve_vault(const mount_settings &settings) {
    mount_state st(settings);
    st.spill_folder = default_spill_folder();
    if (st.spill_folder.empty()) {
        settings.report("", std::string("cannot make a private folder for files being written: ") +
                                strerror(errno));
        return 1;
    }
    std::string options = mount_options(settings);
    std::vector<const char *> argv = {"vaultline", "-o", options.c_str()};
    fuse_args args =
        FUSE_ARGS_INIT(static_cast<int>(argv.size()), const_cast<char **>(argv.data()));
    const fuse_operations &ops = vault_operations();
    fuse *f = fuse_new(&args, &ops, sizeof ops, &st);
    if (!f) {
        settings.report(settings.mount_point, "cannot start the mount");
        return 1;
    }
    if (fuse_mount(f, settings.mount_point.c_str()) != 0) {
        settings.report(settings.mount_point, "cannot mount the vault here (is /dev/fuse usable?)");
        fuse_destroy(f);
        return 1;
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
        idle_timer idle(st, settings.idle_minutes);
        loop_result = fuse_loop_mt(f, nullptr);
    }
    fuse_remove_signal_handlers(se);
    fuse_unmount(f);
    int failed = store_all_pending(st) + st.failed_stores;
    fuse_destroy(f);
    if (loop_result < 0)
        settings.report(settings.mount_point,
                        std::string("the mount ended unexpectedly: ") + strerror(-loop_result));
    return failed || loop_result < 0 ? 1 : 0;
}

} // namespace vault_fs
