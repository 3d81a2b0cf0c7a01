// cat: one vault file decrypted to standard output.
#include <unistd.h>

#include "commands.h"
#include "interrupt.h"
#include "platform/os/safe_write.h"
#include "progress.h"
#include "report.h"
#include "session.h"
#include "vault_io.h"
#include "vault_tree.h"

int run_cat(const invocation &inv) {
    vault_session s(inv);
    int r = s.open(inv);
    if (r != EXIT_OK)
        return r;
    std::string path;
    vault_entry entry;
    const std::string &arg = inv.args.positional[1];
    if (!normalize_vault_path(arg, path)) {
        report(arg, "not a valid vault path: it leaves the vault root");
        return EXIT_FAILED;
    }
    if (stat_entry(path, entry) < 0) {
        report(shown(path), vault_reason(errno));
        return EXIT_FAILED;
    }
    if (entry.folder) {
        report(shown(path), "is a folder");
        return EXIT_FAILED;
    }
    if (entry.ambiguous) {
        report(shown(path), ambiguous_reason);
        return EXIT_FAILED;
    }
    progress_bar none(false, entry.size);
    std::string why;
    auto to_stdout = [](const char *p, size_t n) {
        return os::write_all(STDOUT_FILENO, p, n, interrupted);
    };
    if (read_vault_file(path, entry.size, to_stdout, none, why) < 0) {
        report(shown(path), why);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}
