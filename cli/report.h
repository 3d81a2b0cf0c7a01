// Exit codes and the one-line messages the tool prints on standard error.
//
// Every failure is one line: "vaultline: <what>: <reason in plain words>".
// A command that meets several failures reports each and goes on where it
// safely can; its exit code then says the operation failed.
#ifndef CLI_REPORT_H
#define CLI_REPORT_H

#include <atomic>
#include <string>
#include <string_view>

enum exit_code {
    EXIT_OK = 0,
    EXIT_FAILED = 1,   // the operation failed (in part or in whole)
    EXIT_USAGE = 2,    // the command line is wrong
    EXIT_NO_ACCESS = 3 // no vault, or the password is wrong
};

// Plain words for an errno value met while working on the vault.
std::string vault_reason(int err);
// Plain words for an errno value met on the computer's own files.
std::string host_reason(int err);

// "vaultline: <what>: <reason>"; what may be empty.
void report(std::string_view what, std::string_view reason);
// A usage error of one command, with a pointer to its help.
int usage_error(std::string_view command, std::string_view reason);

// Counts the failures of one command and turns them into its exit code;
// workers of one command may fail at once.
struct failure_count {
    std::atomic<int> count = 0;
    void fail(std::string_view what, std::string_view reason) {
        report(what, reason);
        count++;
    }
    int exit_code() const { return count ? EXIT_FAILED : EXIT_OK; }
};

#endif
