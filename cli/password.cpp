// Reading passwords from files, standard input, the environment and the
// terminal (without echo).
#include "password.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "report.h"
#include "terminal.h"

namespace {

// Gets a password from the first source that applies and leaves it in the caller's secret.
// read_password() and read_new_password() choose the source, and read_line() does the reading for
// files, standard input and the terminal alike. Failures are reported where they are met, so
// callers only pass the exit code on. New passwords also go through password_problem(), while an
// existing one is left for the login to judge.
constexpr size_t max_line = 4096;

// Reads one line from fd without reading past it (standard input may hold
// more lines for a later question). Strips the line end. -1 on a read error.
int read_line(int fd, secret &out) {
    std::string &s = out.text();
    s.clear();
    char c;
    for (;;) {
        // One byte per call, because a larger read could swallow the next line, such as the new
        // password that follows the old one.
        ssize_t n = read(fd, &c, 1);
        if (n < 0)
            return -1;
        // End of input ends the line too, so a file without a final newline works. Input with
        // nothing in it gives 0 and an empty out; callers that need text check for that.
        if (n == 0 || c == '\n')
            break;
        // Bytes past the limit are read and dropped, so the rest of a long line is not taken for
        // the next answer.
        if (s.size() < max_line)
            s += c;
    }
    // A line ending in CR LF would otherwise leave the CR as part of the password.
    if (!s.empty() && s.back() == '\r')
        s.pop_back();
    return 0;
}

int from_file(const std::string &path, secret &out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report(path, "cannot read the password file: " + host_reason(errno));
        return EXIT_FAILED;
    }
    int r = read_line(fd, out);
    // close() may change errno, so the read's error is kept first.
    int err = errno;
    close(fd);
    if (r < 0) {
        report(path, "cannot read the password file: " + host_reason(err));
        return EXIT_FAILED;
    }
    if (out.empty()) {
        report(path, "the password file's first line is empty");
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

int from_stdin(secret &out, const char *missing = "no password on standard input") {
    if (read_line(STDIN_FILENO, out) < 0) {
        report("", errno == EINTR ? "interrupted" : "cannot read the password from standard input");
        return EXIT_FAILED;
    }
    if (out.empty()) {
        report("", missing);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

// Reads one line from the terminal on standard input with echo off.
int prompt_hidden(const std::string &prompt, secret &out) {
    int err = 0;
    int r = with_echo_off([&] {
        show_prompt(prompt);
        int got = read_line(STDIN_FILENO, out);
        // Kept inside the callback, since turning echo back on afterwards may change errno.
        err = errno;
        return got;
    });
    if (r < 0) {
        // The prompt's line may still be open when the read fails; this puts the message on a line
        // of its own.
        show_prompt("\n");
        report("", err == EINTR ? "interrupted" : "cannot read the password from the terminal");
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

// Asks twice and insists that both agree and follow the length rule.
int prompt_new(secret &out) {
    secret again;
    int r = prompt_hidden("New password: ", out);
    if (r != EXIT_OK)
        return r;
    // Checked before the second question, so nobody repeats a password that would be refused
    // anyway.
    if (const char *why = password_problem(out.text())) {
        report("", why);
        return EXIT_FAILED;
    }
    r = prompt_hidden("Repeat the new password: ", again);
    if (r != EXIT_OK)
        return r;
    if (again.text() != out.text()) {
        report("", "the two passwords differ");
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

int no_source(const char *variable) {
    report("", std::string("no password given and standard input is not a terminal: use "
                           "--password-file FILE, --password-stdin or ") +
                   variable);
    return EXIT_USAGE;
}

// Applies the length rule to a password from a source other than the prompt. A failure in r has
// already been reported and passes through unchanged.
int check_new(secret &out, int r) {
    if (r != EXIT_OK)
        return r;
    if (const char *why = password_problem(out.text())) {
        report("", why);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

} // namespace

void secret::wipe() {
    // explicit_bzero is not optimised away, as a plain memset before clear() could be. It must
    // come first: clear() only sets the length to zero and leaves the bytes in place.
    if (!s_.empty())
        explicit_bzero(s_.data(), s_.size());
    s_.clear();
}

const char *password_problem(const std::string &password) {
    // The check's sign tells the side: negative is too short, positive too long, 0 fits.
    int check = fs_password_length_check(password);
    if (check < 0)
        return "the password is too short: it needs " PASSWORD_LENGTHS_TEXT;
    if (check > 0)
        return "the password is too long: it needs " PASSWORD_LENGTHS_TEXT;
    return nullptr;
}

int read_password(const invocation &inv, secret &out) {
    const std::string *file = inv.value("password-file");
    bool use_stdin = inv.flag("password-stdin");
    if (file && use_stdin)
        return usage_error(inv.cmd.name, "--password-file and --password-stdin exclude each other");
    if (file)
        return from_file(*file, out);
    if (use_stdin)
        return from_stdin(out);
    // A variable that is set but empty still counts as the source, so no prompt follows.
    if (const char *env = getenv("VAULTLINE_PASSWORD")) {
        out.text() = env;
        return EXIT_OK;
    }
    if (!isatty(STDIN_FILENO))
        return no_source("VAULTLINE_PASSWORD");
    return prompt_hidden("Password: ", out);
}

// Has to test the same sources as read_password(). unlock() allows several tries on the strength
// of this answer, and a repeated try makes sense only when a person types a new password each
// time.
bool password_from_terminal(const invocation &inv) {
    return !inv.value("password-file") && !inv.flag("password-stdin") &&
           !getenv("VAULTLINE_PASSWORD") && isatty(STDIN_FILENO);
}

int read_new_password(const invocation &inv, bool for_change, secret &out) {
    const char *file_opt = for_change ? "new-password-file" : "password-file";
    const char *variable = for_change ? "VAULTLINE_NEW_PASSWORD" : "VAULTLINE_PASSWORD";
    const std::string *file = inv.value(file_opt);
    bool use_stdin = inv.flag("password-stdin");
    // For a change, standard input may hold the old password and a file the new.
    if (!for_change && file && use_stdin)
        return usage_error(inv.cmd.name, "--password-file and --password-stdin exclude each other");
    if (file)
        return check_new(out, from_file(*file, out));
    // For a change with both passwords on standard input, read_password() must have taken the
    // first line already; this call then reads the second.
    if (use_stdin)
        return check_new(out, from_stdin(out, for_change ? "no new password on standard input: "
                                                           "give it on the second line, after "
                                                           "the old one"
                                                         : "no password on standard input"));
    if (const char *env = getenv(variable)) {
        out.text() = env;
        return check_new(out, EXIT_OK);
    }
    if (!isatty(STDIN_FILENO))
        return no_source(variable);
    return prompt_new(out);
}

bool confirm_on_terminal(const std::string &question, const std::string &expected) {
    if (!isatty(STDIN_FILENO))
        return false;
    show_prompt(question);
    secret answer;
    // End of input counts as an empty answer. The comparison is exact, so other letter case or an
    // extra space means no.
    if (read_line(STDIN_FILENO, answer) < 0)
        return false;
    return answer.text() == expected;
}

bool hint_acceptable(const std::string *hint, const secret &password) {
    // Finds the password anywhere in the hint: with the password "bluebird7", the hint "it is
    // bluebird7" is refused.
    if (hint && hint->find(password.text()) != std::string::npos) {
        report("", "the hint must not contain the password");
        return false;
    }
    if (hint && !fs_hint_length_ok(*hint)) {
        report("", "the hint is too long: it may have " HINT_LENGTH_TEXT);
        return false;
    }
    return true;
}
