// The core through fs_write / fs_read: each kind of data added to a vault of
// its own and read back, in this process; the tree is then overwritten and
// deleted. The tree of small files is added
// with the core's batched writing, as the tool adds folders; turning it off
// at the end flushes everything and is timed. The core flushes what it writes;
// before reading, the vault's pages are dropped from the cache so that the
// read comes from the disk. The read-back is compared outside the timing.
#include "clock.h"
#include "core_io.h"
#include "files.h"
#include "sections.h"

namespace {

// The vault path a kind is stored under.
std::string vault_name(const data_kind &k) {
    return k.name == std::string(kind::tree) ? "tree" : "data";
}

// True when both worked.
bool add_and_read(bench_context &ctx, const data_kind &k, const std::string &drive) {
    std::string error, vpath = vault_name(k);
    settle_disk();
    stopwatch add_clock;
    bool added = k.files > 1
                     ? core_batched([&] { return core_add_tree(k.path, vpath, error); }, error)
                     : core_add_file(k.path, vpath, error);
    measurement add = make_row(k, op::add, method::core, add_clock.seconds());
    if (!added)
        fail_row(ctx, add, error);
    else
        note_stored(add, drive);
    ctx.rep.rows.push_back(add);
    if (!added)
        return false;

    evict_tree(drive);
    read_totals totals;
    settle_disk();
    stopwatch read_clock;
    bool read = core_read(vpath, totals, error);
    measurement back = make_row(k, op::extract, method::core, read_clock.seconds());
    if (!read || !core_same(vpath, k.path, error))
        fail_row(ctx, back, error);
    ctx.rep.rows.push_back(back);
    return back.ok;
}

// The tree added again over itself, then deleted, each in one batch as the
// tool does. What stays on the drive shows that replaced and deleted files
// leave no object behind.
void overwrite_and_delete(bench_context &ctx, const data_kind &k, const std::string &drive) {
    std::string error, vpath = vault_name(k);
    settle_disk();
    stopwatch overwrite_clock;
    bool written = core_batched([&] { return core_overwrite_tree(k.path, vpath, error); }, error);
    measurement overwrite = make_row(k, op::overwrite, method::core, overwrite_clock.seconds());
    if (!written || !core_same(vpath, k.path, error))
        fail_row(ctx, overwrite, error);
    else
        note_stored(overwrite, drive);
    ctx.rep.rows.push_back(overwrite);
    if (!overwrite.ok)
        return;

    settle_disk();
    stopwatch delete_clock;
    bool deleted = core_batched([&] { return core_remove_tree(vpath, error); }, error);
    measurement removal = make_row(k, op::remove, method::core, delete_clock.seconds());
    if (!deleted)
        fail_row(ctx, removal, error);
    else
        note_stored(removal, drive);
    ctx.rep.rows.push_back(removal);
}

} // namespace

void run_core_section(bench_context &ctx) {
    for (const data_kind &k : data_kinds(ctx.data, ctx.opt)) {
        std::string drive = ctx.work + "/core-" + k.name, error;
        make_dirs(drive);
        if (!core_open(drive, error)) {
            measurement row = make_row(k, op::add, method::core, 0);
            fail_row(ctx, row, error);
            ctx.rep.rows.push_back(row);
            continue;
        }
        if (add_and_read(ctx, k, drive) && k.files > 1)
            overwrite_and_delete(ctx, k, drive);
        core_close();
        remove_tree(drive);
    }
}
