// Child processes of the benchmark.
#include "process.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "clock.h"

extern char **environ;

namespace {

std::string tail_of(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "";
    off_t end = lseek(fd, 0, SEEK_END);
    off_t from = end > 600 ? end - 600 : 0;
    char buf[600];
    ssize_t n = pread(fd, buf, sizeof buf, from);
    close(fd);
    std::string s = n > 0 ? std::string(buf, size_t(n)) : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    for (char &c : s) // one line in the table
        if (c == '\n')
            c = ' ';
    return s;
}

// The pointers refer into v's own strings, so v must outlive the result and stay unchanged. The
// closing null pointer is what exec needs to find the end.
std::vector<char *> c_strings(std::vector<std::string> &v) {
    std::vector<char *> out;
    for (std::string &s : v)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// In the child: output to the log, input from /dev/null, then exec.
[[noreturn]] void exec_child(std::vector<char *> &argv, std::vector<char *> &envp,
                             const std::string &log_path) {
    int in = open("/dev/null", O_RDONLY);
    // Appending keeps the output of a job's earlier commands, since mount, copy and unmount share
    // one log.
    int out = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in >= 0)
        dup2(in, STDIN_FILENO);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    // Returns only on failure. _exit then leaves without flushing stdio buffers inherited from the
    // parent, and with no result file written the parent reports -1.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

} // namespace

std::string run_result::failure() const {
    std::string s = exit_code < 0 ? "did not run to the end" : "exit " + std::to_string(exit_code);
    if (!output_tail.empty())
        s += ": " + output_tail;
    return s;
}

run_result run_process(const std::vector<std::string> &argv_in,
                       const std::vector<std::string> &env_extra, const std::string &log_path) {
    run_result res;
    if (argv_in.empty())
        return res;
    std::string result_path = log_path + ".measure";
    std::vector<std::string> argv = {self_path(), "--measure-child", result_path};
    argv.insert(argv.end(), argv_in.begin(), argv_in.end());
    // measure_child uses execv, which does not search PATH, so a bare name such as bash is
    // resolved here. Index 3 is the command, after the three helper arguments.
    if (argv[3].find('/') == std::string::npos)
        argv[3] = find_program(argv[3]);
    std::vector<std::string> env = env_extra;
    for (char **e = environ; *e; e++)
        env.push_back(*e);
    std::vector<char *> cargv = c_strings(argv), cenv = c_strings(env);

    // A leftover file would be taken for this run's figures if the helper died before writing its
    // own.
    unlink(result_path.c_str());
    pid_t pid = fork();
    if (pid == 0)
        exec_child(cargv, cenv, log_path);
    int status = 0;
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The figures come from this file, not from status: a failed fork, a dead helper or a short
    // file all end as exit_code -1.
    FILE *f = fopen(result_path.c_str(), "r");
    if (!f || fscanf(f, "%d %lf %ld", &res.exit_code, &res.seconds, &res.peak_rss_kib) != 3)
        res.exit_code = -1;
    if (f)
        fclose(f);
    unlink(result_path.c_str());
    if (!res.ok())
        res.output_tail = tail_of(log_path);
    return res;
}

int measure_child(int argc, char **argv) {
    if (argc < 4)
        return 2;
    settle_disk();
    stopwatch clock;
    pid_t pid = fork();
    if (pid == 0) {
        execv(argv[3], argv + 3);
        _exit(127);
    }
    int status = 0;
    struct rusage ru {};
    while (pid > 0 && wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
    }
    double seconds = clock.seconds();
    // Exit 3 stays 3; a command killed by a signal or a failed fork gives -1.
    int code = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    FILE *f = fopen(argv[2], "w");
    if (!f)
        return 1;
    fprintf(f, "%d %.9f %ld\n", code, seconds, long(ru.ru_maxrss));
    // fclose is checked because a buffered write may fail only there.
    return fclose(f) == 0 ? code : 1;
}

run_result run_shell(const std::string &script, const std::vector<std::string> &env_extra,
                     const std::string &log_path) {
    // pipefail makes a failure early in a pipeline count, and -e stops the script at the first
    // failing command.
    return run_process({"bash", "-c", "set -eo pipefail; " + script}, env_extra, log_path);
}

std::string find_program(const std::string &name) {
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // With "/a:/b", of size 5, start goes 0, 3, then 6, which ends the loop after both folders
    // were tried.
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

std::string self_path() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : "";
}
