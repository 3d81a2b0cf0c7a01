// Child processes for the end-to-end tests.
#include "cli_runner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts the tool in a child process and collects its output and exit code, through three pipes or
// on a pseudo-terminal. Both runners fork, and the child goes straight into exec_vaultline, which
// does not return. The parent reads until the output ends and only then calls wait_exit, because a
// child blocked on full output would never exit.
std::vector<std::string> child_environment(const run_options &opt) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp", "TZ=UTC"};
    for (const auto &[k, v] : opt.env)
        env.push_back(k + "=" + v);
    return env;
}

[[noreturn]] void exec_vaultline(const std::vector<std::string> &args, const run_options &opt,
                                 const std::vector<std::string> &under = {}) {
    // _exit skips the exit handlers and stream buffers copied from the test process. Exit code 127
    // means chdir or execve failed.
    if (!opt.cwd.empty() && chdir(opt.cwd.c_str()) < 0)
        _exit(127);
    std::vector<std::string> env = child_environment(opt);
    std::vector<char *> argv;
    // With under set, its program becomes argv[0] and the tool is just one of its arguments.
    // execve does not search PATH, so argv[0] has to be a path.
    for (const std::string &a : under)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(const_cast<char *>(VAULTLINE_BIN));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // These pointers reach into the strings of env, which must stay unchanged until execve.
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

int wait_exit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Moves bytes between the parent's ends of the pipes until both outputs close.
void pump(int in_fd, const std::string &input, int out_fd, int err_fd, run_result &r) {
    size_t written = 0;
    // Closing at once gives the child end of file on its first read.
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    char buf[65536];
    while (out_fd >= 0 || err_fd >= 0) {
        // poll ignores negative descriptors, so an end that was closed keeps its slot and the
        // indexes stay fixed.
        struct pollfd p[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
        if (poll(p, 3, -1) < 0 && errno == EINTR)
            continue;
        for (int i = 0; i < 2; i++) {
            int &fd = i == 0 ? out_fd : err_fd;
            // A hang-up also leads to a read: remaining bytes come out first, then read returns 0
            // and the end is closed.
            if (fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) {
                close(fd);
                fd = -1;
            } else {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            }
        }
        if (in_fd >= 0 && (p[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(in_fd, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            // A failed write means the child no longer reads, so the rest of the input is dropped.
            if (n < 0 || written == input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
    }
    if (in_fd >= 0)
        close(in_fd);
}

} // namespace

run_result run_vaultline(const std::vector<std::string> &args, const run_options &opt,
                         const std::vector<std::string> &under) {
    int in[2], out[2], err[2];
    // Close-on-exec removes the child's spare copies. Otherwise it would hold the write end of its
    // own input and never see end of file. The copies dup2 makes on 0, 1 and 2 do not carry the
    // flag.
    if (pipe2(in, O_CLOEXEC) < 0 || pipe2(out, O_CLOEXEC) < 0 || pipe2(err, O_CLOEXEC) < 0)
        abort();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        exec_vaultline(args, opt, under);
    }
    // While the parent held these write ends, its reads would never reach end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN); // a child that stops reading must not end the test
    run_result r;
    pump(in[1], opt.input, out[0], err[0], r);
    r.exit_code = wait_exit(pid);
    return r;
}

run_result run_on_terminal(const std::vector<std::string> &args,
                           const std::vector<std::pair<std::string, std::string>> &answers,
                           const run_options &opt) {
    int master;
    struct winsize ws = {};
    ws.ws_col = 100;
    ws.ws_row = 30;
    // The terminal becomes all three standard streams of the child, so error text lands in r.out
    // and r.err stays empty.
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0)
        abort();
    if (pid == 0)
        exec_vaultline(args, opt);
    run_result r;
    // searched is where the search for the next prompt begins. It moves past answered output, so a
    // prompt asked twice needs two appearances.
    size_t next = 0, searched = 0;
    char buf[4096];
    for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0 && errno == EINTR)
            continue;
        if (n <= 0) // EIO once the child has closed the terminal
            break;
        r.out.append(buf, static_cast<size_t>(n));
        // Searching the collected text, not just the last read, finds a prompt that was split over
        // two reads.
        if (next < answers.size() &&
            r.out.find(answers[next].first, searched) != std::string::npos) {
            searched = r.out.size();
            std::string line = answers[next++].second + "\n";
            if (write(master, line.data(), line.size()) < 0)
                break;
        }
    }
    close(master);
    r.exit_code = wait_exit(pid);
    return r;
}
