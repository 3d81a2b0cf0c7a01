// check: verification of the whole vault by the storage core, with its
// findings as one line each and a summary.
#include <cerrno>
#include <string>

#include "commands.h"
#include "fs/fs.h"
#include "progress.h"
#include "report.h"
#include "session.h"

namespace {

struct check_state {
    progress_bar *bar = nullptr;
    int count[FS_CHECK_REMOVED + 1] = {};
};

extern "C" void on_problem(void *ctx, int kind, const char *item, const char *detail)
{
    auto *st = static_cast<check_state *>(ctx);
    if (kind >= FS_CHECK_DAMAGED && kind <= FS_CHECK_REMOVED)
        st->count[kind]++;
    std::string what = item;
    report(what.empty() ? "/" : what, detail);
}

extern "C" void on_progress(void *ctx, uint64_t done, uint64_t total)
{
    auto *st = static_cast<check_state *>(ctx);
    st->bar->set_total(total);
    st->bar->set(done);
}

std::string plural(int n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

int run_check(const invocation &inv)
{
    vault_session s;
    int r = s.open(inv);
    if (r != EXIT_OK)
        return r;
    progress_bar bar(progress_wanted(inv.quiet()), 0);
    check_state st;
    st.bar = &bar;
    fs_check_callbacks cb = {on_problem, on_progress, &st};
    int flags = inv.flag("clean") ? FS_CHECK_CLEAN : 0;
    if (fs_check(flags, &cb) < 0) {
        bar.clear();
        report(inv.drive(), "cannot check the vault: " + vault_reason(errno));
        return EXIT_FAILED;
    }
    bar.clear();
    int serious = st.count[FS_CHECK_DAMAGED] + st.count[FS_CHECK_MISSING];
    int untidy = st.count[FS_CHECK_UNREFERENCED] + st.count[FS_CHECK_LEFTOVER] -
                 st.count[FS_CHECK_REMOVED];
    if (serious == 0 && untidy <= 0)
        return EXIT_OK;
    report(inv.drive(), "the vault has problems: " +
                            plural(st.count[FS_CHECK_DAMAGED], "damaged item", "damaged items") +
                            ", " + plural(st.count[FS_CHECK_MISSING], "missing item", "missing items") +
                            ", " +
                            plural(st.count[FS_CHECK_UNREFERENCED], "unused object", "unused objects") +
                            ", " + plural(st.count[FS_CHECK_LEFTOVER], "leftover file", "leftover files") +
                            (untidy > 0 && !flags ? " (--clean removes unused and leftover files)" : ""));
    return EXIT_FAILED;
}
