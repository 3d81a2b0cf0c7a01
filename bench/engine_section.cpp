// The desktop program's transfer engine without windows: the tree added
// into a vault of its own with an add job, then saved to the computer with
// a save job, each beside `vaultline add` and `vaultline get` of the same
// tree measured earlier in this run (the tool section). The vault is
// dropped from the page cache before the save, as before the tool's get;
// what the save wrote is compared outside the timing.
#include "clock.h"
#include "core_io.h"
#include "files.h"
#include "fs/fs.h"
#include "sections.h"
#include "win/app/session.h"
#include "win/app/transfer_engine.h"

namespace {

// The speed of the tool's row for the same data and operation; 0 when it
// did not run.
double tool_speed(const bench_context &ctx, const char *kind_name, const char *op_name) {
    for (const measurement &m : ctx.rep.rows)
        if (m.kind == kind_name && m.op == op_name && m.method == method::tool && m.ok)
            return m.mbps();
    return 0;
}

void note_against_tool(const bench_context &ctx, measurement &row) {
    double tool = tool_speed(ctx, row.kind.c_str(), row.op.c_str());
    if (!row.ok)
        return;
    char buf[96];
    if (tool > 0)
        snprintf(buf, sizeof buf, "x vaultline %.2f", row.mbps() / tool);
    else
        snprintf(buf, sizeof buf, "no vaultline row to compare with");
    row.note += (row.note.empty() ? "" : "; ") + std::string(buf);
}

// Runs a job with no one watching it (every conflict would be replaced;
// the folders are fresh, so there is none).
measurement timed_job(bench_context &ctx, const data_kind &k, const char *op_name,
                      TransferJobPtr job) {
    settle_disk();
    TransferReport quiet;
    stopwatch clock;
    JobOutcome outcome = RunTransferJob(*job, quiet);
    measurement row = make_row(k, op_name, method::engine, clock.seconds());
    if (outcome.failed || outcome.cancelled || !outcome.leftOut.empty())
        fail_row(ctx, row, "the job failed: " + outcome.failure.path + ": " + outcome.failure.why);
    return row;
}

void add_and_save(bench_context &ctx, const data_kind &k) {
    std::string dir = ctx.work + "/engine-" + k.name, drive = dir + "/drive", out = dir + "/out";
    make_dirs(drive);
    make_dirs(out);
    SessionSetDrive(drive);
    if (fs_mount(drive.c_str()) != ENOENT || fs_mkfs(bench_password, "") != 0) {
        ctx.rep.notes.push_back("engine section: the vault could not be created");
        fs_umount();
        return;
    }
    measurement add = timed_job(ctx, k, op::add, MakeAddJob({k.path}, ""));
    if (add.ok)
        note_stored(add, drive);
    note_against_tool(ctx, add);
    ctx.rep.rows.push_back(add);
    if (add.ok) {
        evict_tree(drive);
        std::string name = k.path.substr(k.path.rfind('/') + 1), why;
        measurement save = timed_job(ctx, k, op::extract, MakeSaveJob({name}, out));
        if (save.ok && !same_tree(k.path, out + "/" + name, why))
            fail_row(ctx, save, why);
        note_against_tool(ctx, save);
        ctx.rep.rows.push_back(save);
    }
    fs_umount();
    remove_tree(dir);
}

} // namespace

void run_engine_section(bench_context &ctx) {
    for (const data_kind &k : data_kinds(ctx.data, ctx.opt))
        if (k.name == std::string(kind::tree))
            add_and_save(ctx, k);
}
