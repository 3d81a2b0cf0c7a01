// The vaultline tool end to end: init (not timed), add and get as child
// processes, each kind in a vault of its own; the tree is then added again
// with --overwrite and deleted with rm -r. The vault is dropped from the
// page cache before get; what get writes is compared outside the timing.
#include <unistd.h>

#include "core_io.h"
#include "files.h"
#include "process.h"
#include "sections.h"

namespace {

// Times the tool by running it as a child process and turning each timed run into a report row.
// Every kind goes through init, add and get in turn, and kinds of more than one file go on to
// overwrite and delete. Each step works on the vault the one before it left, so a failed step ends
// the chain for that kind. Rows are pushed only after their output has been checked, so that a
// mismatch is recorded in the row itself.
std::string base_name(const std::string &path) {
    return path.substr(path.rfind('/') + 1);
}
// Expects a slash in the path: "/w/out/tree" gives "/w/out", while a bare name would come back
// whole.
std::string parent_of(const std::string &path) {
    return path.substr(0, path.rfind('/'));
}

// A failed run still yields a row, marked with the reason; callers look at row.ok before going on.
measurement tool_row(bench_context &ctx, const data_kind &k, const char *op_name,
                     const run_result &r) {
    measurement row = make_row(k, op_name, method::tool, r.seconds);
    row.peak_rss_kib = r.peak_rss_kib;
    if (!r.ok())
        fail_row(ctx, row, "vaultline " + std::string(op_name) + ": " + r.failure());
    return row;
}

// The tree added again over itself, read back to check it, then deleted.
void overwrite_and_delete(bench_context &ctx, const std::string &tool, const data_kind &k,
                          const std::string &drive, const std::string &out) {
    // The password reaches the child through its environment and so stays out of the argument
    // list.
    const std::vector<std::string> env = {std::string("VAULTLINE_PASSWORD=") + bench_password};
    std::string log = ctx.work + "/logs/tool-" + k.name + ".log", name = base_name(k.path), why;
    measurement overwrite =
        tool_row(ctx, k, op::overwrite,
                 run_process({tool, "add", drive, k.path, "--overwrite", "-q"}, env, log));
    if (overwrite.ok) {
        note_stored(overwrite, drive);
        // The first get left its files here; with them gone, the comparison judges only what this
        // get writes.
        remove_tree(out);
        // get puts the tree under its own name inside the --to folder, so it is given the parent
        // of out.
        run_result back =
            run_process({tool, "get", drive, name, "--to", parent_of(out), "-q"}, env, log);
        if (!back.ok())
            fail_row(ctx, overwrite, "vaultline get after the overwrite: " + back.failure());
        else if (!same_tree(k.path, out, why))
            fail_row(ctx, overwrite, why);
    }
    ctx.rep.rows.push_back(overwrite);
    // The removal is measured only on a vault whose overwrite read back correctly.
    if (!overwrite.ok)
        return;
    measurement removal =
        tool_row(ctx, k, op::remove, run_process({tool, "rm", drive, name, "-r"}, env, log));
    if (removal.ok)
        note_stored(removal, drive);
    ctx.rep.rows.push_back(removal);
}

void add_and_get(bench_context &ctx, const std::string &tool, const data_kind &k) {
    std::string dir = ctx.work + "/tool-" + k.name, drive = dir + "/drive", out = dir + "/out";
    std::string log = ctx.work + "/logs/tool-" + k.name + ".log";
    const std::vector<std::string> env = {std::string("VAULTLINE_PASSWORD=") + bench_password};
    make_dirs(drive);
    make_dirs(out);
    run_result init = run_process({tool, "init", drive}, env, log);
    if (!init.ok()) {
        // init has no row of its own, so its failure is shown as a failed add.
        ctx.rep.rows.push_back(tool_row(ctx, k, op::add, init));
        return;
    }
    measurement add =
        tool_row(ctx, k, op::add, run_process({tool, "add", drive, k.path, "-q"}, env, log));
    if (add.ok)
        note_stored(add, drive);
    ctx.rep.rows.push_back(add);
    if (!add.ok)
        return;
    evict_tree(drive);
    std::string name = base_name(k.path);
    measurement get = tool_row(
        ctx, k, op::extract, run_process({tool, "get", drive, name, "--to", out, "-q"}, env, log));
    std::string why;
    // The comparison runs only after a successful get, so a failed run keeps its own reason.
    if (get.ok && !same_tree(k.path, out + "/" + name, why))
        fail_row(ctx, get, why);
    ctx.rep.rows.push_back(get);
    // Only kinds of several files go on; the path passed is the copy that get has just written.
    if (get.ok && k.files > 1)
        overwrite_and_delete(ctx, tool, k, drive, out + "/" + name);
    remove_tree(dir);
}

} // namespace

void run_tool_section(bench_context &ctx) {
    const std::string &tool = ctx.opt.tool_path;
    // A missing tool is a note in the report, not a failure, and no rows are made for it.
    if (tool.empty() || access(tool.c_str(), X_OK) != 0) {
        ctx.rep.notes.push_back("vaultline tool not run: no executable at '" + tool + "'");
        return;
    }
    // Every child run below is given a log path in this folder, so it is made first.
    make_dirs(ctx.work + "/logs");
    for (const data_kind &k : data_kinds(ctx.data, ctx.opt))
        add_and_get(ctx, tool, k);
}
