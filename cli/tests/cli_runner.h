// Runs the real vaultline binary in a child process, as a user or a script
// would: with chosen arguments, environment and standard input, through
// pipes or on a pseudo-terminal.
#ifndef CLI_TESTS_CLI_RUNNER_H
#define CLI_TESTS_CLI_RUNNER_H

#include <map>
#include <string>
#include <vector>

struct run_result {
    int exit_code = -1; // -1: ended by a signal
    std::string out, err;
};

struct run_options {
    std::map<std::string, std::string> env; // added to a clean environment
    std::string input;                      // standard input (closed after it)
    std::string cwd;                        // empty: the test's own
};

inline run_options with_env(std::map<std::string, std::string> env, std::string input = "") {
    run_options o;
    o.env = std::move(env);
    o.input = std::move(input);
    return o;
}

// Runs vaultline with args through pipes. The child's environment holds
// only PATH, HOME, TZ and opt.env, so nothing leaks in from the caller.
// under: a program (full path) and its arguments that the tool runs under,
// such as strace injecting a fault; empty: the tool itself.
run_result run_vaultline(const std::vector<std::string> &args, const run_options &opt = {},
                         const std::vector<std::string> &under = {});

// Runs vaultline on a new pseudo-terminal (standard input, output and
// error), typing each of answers in turn when output containing the
// matching prompt appears. Returns everything the terminal showed.
run_result run_on_terminal(const std::vector<std::string> &args,
                           const std::vector<std::pair<std::string, std::string>> &answers,
                           const run_options &opt = {});

#endif
