// Running a measured command as a child process: wall time, exit status and
// the command's peak resident set.
//
// The command is started by a fresh copy of this program in the "measure"
// role, not forked from the benchmark itself: the kernel counts the
// resident set a process had before exec in its peak, so a fork of the big
// benchmark process would report the benchmark's memory for every command.
// The helper forks the command, times it, takes its peak from wait4 (which
// includes the children it waited for) and writes the figures to a file.
// The peak is never below the helper's own few MiB.
#ifndef BENCH_PROCESS_H
#define BENCH_PROCESS_H

#include <string>
#include <vector>

struct run_result {
    int exit_code = -1; // -1: did not start or was killed
    double seconds = 0;
    long peak_rss_kib = -1;
    std::string output_tail; // end of the combined output, for failure notes

    bool ok() const { return exit_code == 0; }
    std::string failure() const;
};

// Runs argv with env_extra ("NAME=value") added; output goes to log_path.
run_result run_process(const std::vector<std::string> &argv,
                       const std::vector<std::string> &env_extra, const std::string &log_path);
// Runs a bash pipeline with pipefail.
run_result run_shell(const std::string &script, const std::vector<std::string> &env_extra,
                     const std::string &log_path);
// The program's full path when it is on PATH, else "".
std::string find_program(const std::string &name);
// This executable, to start it again in a child role.
std::string self_path();
// The helper role: "--measure-child RESULT_FILE PROGRAM ARGS...". Returns
// the command's exit status.
int measure_child(int argc, char **argv);

#endif
