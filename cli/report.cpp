// Messages on standard error and the words for errno values.
#include "report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "names.h"
#include "progress.h"

namespace {

// Turns errno values into plain words and prints the tool's messages. Vault errors are looked up
// in a table of these rows and host errors in a switch, and both fall back to the system's own
// text in lower case. report() sends its line through progress_print(), so a bar on the terminal
// is cleared first, while usage_error() writes directly and returns the exit code for its caller
// to pass on.
struct reason_row {
    int err;
    const char *words;
};

// Wording for the vault side: the core reports "is a folder" and friends
// with the same codes as a file system.
constexpr reason_row vault_rows[] = {
    {ENOENT, "no such file or folder in the vault"},
    {EEXIST, "already exists in the vault"},
    {EISDIR, "is a folder"},
    {ENOTDIR, "is not a folder"},
    {ENOTEMPTY, "the folder is not empty"},
    {EACCES, "cannot be decrypted (damaged data or wrong password)"},
    {EBADF, "the vault is not open or its data is damaged"},
    {EINVAL, "not a valid vault path or operation"},
    {ENOSPC, "no space left on the drive: free some space first"},
    {EMFILE, "too many files open at once"},
    {ENOMEM, "out of memory"},
    {EIO, "input/output error (is the drive still connected?)"},
    {EROFS, "the drive is read-only"},
    {ELOOP, "folders nested too deeply (the vault may loop back on itself)"},
};

std::string lowered_strerror(int err) {
    std::string s = strerror(err);
    // A second capital marks an abbreviation, which stays as it is: "Permission denied" is
    // lowered, a text starting with "RPC" is not.
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z' && !(s.size() > 1 && s[1] >= 'A' && s[1] <= 'Z'))
        s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

} // namespace

std::string vault_reason(int err) {
    for (const reason_row &r : vault_rows)
        if (r.err == err)
            return r.words;
    return lowered_strerror(err);
}

// Kept apart from the vault's table because one code can mean different things: EACCES there is
// data that cannot be decrypted, here it gets the system's text.
std::string host_reason(int err) {
    switch (err) {
    case ENOENT:
        return "no such file or folder";
    case EISDIR:
        return "is a folder";
    case ENOTDIR:
        return "is not a folder";
    case ELOOP:
        return "is a symbolic link, which is not followed";
    case ENOSPC:
        return "no space left on the device: free some space first";
    default:
        return lowered_strerror(err);
    }
}

void report(std::string_view what, std::string_view reason) {
    std::string line = "vaultline: ";
    if (!what.empty()) {
        line += printable(what); // a name cannot garble the terminal
        line += ": ";
    }
    line += reason;
    line += '\n';
    // The line is built whole and handed over in one call, so messages from several threads do not
    // mix.
    progress_print(line);
}

// An empty command gives "vaultline: reason (see 'vaultline --help')"; with "add" both places name
// the command.
int usage_error(std::string_view command, std::string_view reason) {
    std::string line = "vaultline";
    if (!command.empty()) {
        line += ' ';
        line += command;
    }
    line += ": ";
    line += reason;
    line += " (see 'vaultline";
    if (!command.empty()) {
        line += ' ';
        line += command;
    }
    line += " --help')\n";
    fputs(line.c_str(), stderr);
    return EXIT_USAGE;
}
