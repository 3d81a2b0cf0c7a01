// Passwords: where they come from and how they are held.
//
// Sources, first match wins: --password-file FILE (its first line),
// --password-stdin (one line of standard input), the environment variable
// VAULTLINE_PASSWORD, and last a prompt without echo when standard input is
// a terminal. The tool never prints, logs or passes a password on.
#ifndef CLI_PASSWORD_H
#define CLI_PASSWORD_H

#include <string>

#include "commands.h"
#include "fs/fs_format.h"

// A string wiped from memory when it goes away.
class secret {
  public:
    secret() = default;
    ~secret() { wipe(); }
    secret(const secret &) = delete;
    secret &operator=(const secret &) = delete;
    void wipe();
    std::string &text() { return s_; }
    const std::string &text() const { return s_; }
    const char *c_str() const { return s_.c_str(); }
    bool empty() const { return s_.empty(); }

  private:
    std::string s_;
};

// The length rule (fs/fs_format.h) as the tool's texts say it, spelled from
// the rule's own numbers: "6 to 32 characters", "at most 32 characters".
#define CLI_SPELLED_(n) #n
#define CLI_SPELLED(n) CLI_SPELLED_(n)
#define PASSWORD_LENGTHS_TEXT                                                                      \
    CLI_SPELLED(FS_PASSWORD_MIN_CHARS) " to " CLI_SPELLED(FS_PASSWORD_MAX_CHARS) " characters"
#define HINT_LENGTH_TEXT "at most " CLI_SPELLED(FS_HINT_MAX_CHARS) " characters"

// Tries of a password typed on a terminal before a command gives up.
constexpr int password_tries = 3;

// Why a new password is not acceptable (the front ends' length rule,
// fs_password_length_check in fs/fs_format.h), or nullptr.
const char *password_problem(const std::string &password);

// Whether hint may go with password: at most FS_HINT_MAX_CHARS characters
// (the desktop programs show no more) and not spelling the password out. The
// reason has been reported when not. No hint (nullptr) is fine.
bool hint_acceptable(const std::string *hint, const secret &password);

// The password of an existing vault. Returns an exit code (EXIT_OK when
// out holds the password); the reason has been reported.
int read_password(const invocation &inv, secret &out);
// Whether read_password asks on the terminal (no other source is given).
bool password_from_terminal(const invocation &inv);

// A new password: asked twice on a terminal, otherwise one of the usual
// sources (for init) or the "new" sources (for passwd); checked against the
// length rule. for_change selects the "new" sources.
int read_new_password(const invocation &inv, bool for_change, secret &out);

// Asks a yes/no question on the terminal; false without a terminal.
bool confirm_on_terminal(const std::string &question, const std::string &expected);

#endif
