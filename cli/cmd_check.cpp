// check: verification of the whole vault by the storage core, with its
// findings as one line each and a summary.
#include <cerrno>
#include <string>

#include "backup/unfinished_note.h"
#include "commands.h"
#include "fs/fs.h"
#include "names.h"
#include "progress.h"
#include "report.h"
#include "session.h"
#include "vault_tree.h"

using namespace backup;

namespace {

struct check_state {
    progress_bar *bar = nullptr;
    bool verbose = false;
    int count[FS_CHECK_REMOVED + 1] = {};
};

// An interrupted add may leave thousands of unused objects: they are
// counted, and listed (with what --clean removes) only when asked.
bool listed(const check_state &st, int kind) {
    return st.verbose || (kind != FS_CHECK_UNREFERENCED && kind != FS_CHECK_REMOVED);
}

extern "C" void on_problem(void *ctx, int kind, const char *item, const char *detail) {
    auto *st = static_cast<check_state *>(ctx);
    if (kind >= FS_CHECK_DAMAGED && kind <= FS_CHECK_REMOVED)
        st->count[kind]++;
    if (!listed(*st, kind))
        return;
    std::string what = item;
    report(what.empty() ? "/" : what, detail);
}

extern "C" void on_progress(void *ctx, uint64_t done, uint64_t total) {
    auto *st = static_cast<check_state *>(ctx);
    st->bar->set_total(total);
    st->bar->set(done);
}

std::string plural(int n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string summary(const check_state &st) {
    return plural(st.count[FS_CHECK_DAMAGED], "damaged item", "damaged items") + ", " +
           plural(st.count[FS_CHECK_MISSING], "missing item", "missing items") + ", " +
           plural(st.count[FS_CHECK_UNREFERENCED], "unused object", "unused objects") + ", " +
           plural(st.count[FS_CHECK_LEFTOVER], "leftover file", "leftover files");
}

// Entries another program made beyond the reach of the tool and the mount
// (a name too long, folders too deep): sound data that cannot be listed or
// saved as it is. Reports each; returns their number.
int out_of_reach() {
    int n = 0;
    walk_folder(
        "",
        [&](const std::string &path, const vault_entry &) {
            if (base_of(path).size() > FS_NAME_MAX_BYTES) {
                report(shown(path),
                       std::string(too_long_reason) + " (rename it with 'vaultline mv')");
                n++;
            }
            return true;
        },
        [&](const std::string &path, const std::string &why) {
            // Folders that cannot be listed are the core's findings.
            if (why == too_deep_reason) {
                report(shown(path), why);
                n++;
            }
        });
    return n;
}

} // namespace

int run_check(const invocation &inv) {
    bool clean = inv.flag("clean");
    vault_session s(inv, clean ? vault_access::write : vault_access::read);
    int r = s.open(inv);
    if (r != EXIT_OK)
        return r;
    progress_bar bar(progress_wanted(inv.quiet()), 0);
    check_state st;
    st.bar = &bar;
    st.verbose = inv.flag("verbose");
    fs_check_callbacks cb = {on_problem, on_progress, &st};
    if (fs_check(clean ? FS_CHECK_CLEAN : 0, &cb) < 0) {
        bar.clear();
        report(inv.drive(), "cannot check the vault: " + vault_reason(errno));
        return EXIT_FAILED;
    }
    bar.clear();
    int unreachable = out_of_reach();
    int serious = st.count[FS_CHECK_DAMAGED] + st.count[FS_CHECK_MISSING] + unreachable;
    int untidy =
        st.count[FS_CHECK_UNREFERENCED] + st.count[FS_CHECK_LEFTOVER] - st.count[FS_CHECK_REMOVED];
    if (serious == 0 && untidy <= 0) {
        if (clean)
            s.forget_interrupted();
        return EXIT_OK;
    }
    std::string list_note = !st.verbose && st.count[FS_CHECK_UNREFERENCED]
                                ? "; --verbose lists the unused objects"
                                : "";
    if (serious > 0) {
        // Unused objects may be the data of what is damaged: never advise
        // removing them then.
        std::string reach = unreachable ? ", " + plural(unreachable, "entry", "entries") +
                                              " out of the tool's reach"
                                        : "";
        report(inv.drive(), "the vault has problems: " + summary(st) + reach + list_note);
        if (clean && serious > unreachable)
            report(inv.drive(), "nothing removed: the vault is damaged");
        return EXIT_FAILED;
    }
    // Data nothing names is not damage: a write that was cut off leaves it,
    // and one that noted beforehand that it was under way explains it. Only
    // leftovers nothing explains fail the check.
    std::string cut_off = s.interrupted_command();
    if (!cut_off.empty()) {
        std::string how = s.unrecorded_reason().empty()
                              ? " that was cut off"
                              : " whose last changes could not be recorded";
        report(inv.drive(), "the vault is sound: " + summary(st) + "; left by a " +
                                printable(UnfinishedWriterWords(cut_off)) + how +
                                (clean ? ""
                                       : " ('vaultline check " + inv.drive() +
                                             " --clean' removes them" + list_note + ")"));
        return EXIT_OK;
    }
    report(
        inv.drive(),
        "the vault has problems: " + summary(st) +
            (clean ? "" : " (--clean removes unused objects and leftover files" + list_note + ")"));
    return EXIT_FAILED;
}
