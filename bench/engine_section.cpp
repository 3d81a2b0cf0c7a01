// The desktop program's transfer jobs, each beside `vaultline add`, `get`
// and `rm -r` of the same data measured earlier in this run (the tool
// section): the engine alone in this process (no windows), and the
// program's own job path (the job runner and its progress window, on the
// toolkit's headless host) on every kind the program is used for. The
// vault is dropped from the page cache before a save, as before the tool's
// get; what a save wrote is compared outside the timing. Deletes are timed
// in turns with the tool's (interleaved_deletes).
#include "engine_section.h"

#include <algorithm>

#include "app/session.h"
#include "clock.h"
#include "core_io.h"
#include "files.h"
#include "fs/fs.h"
#include "process.h"
#include "sections.h"

using namespace app;

namespace {

// The speed of the tool's row for the same data and operation; 0 when it
// did not run.
double tool_speed(const bench_context &ctx, const std::string &kind_name, const char *op_name) {
    for (const measurement &m : ctx.rep.rows)
        if (m.kind == kind_name && m.op == op_name && m.method == method::tool && m.ok)
            return m.mbps();
    return 0;
}

void note_against_tool(const bench_context &ctx, measurement &row) {
    if (!row.ok)
        return;
    double tool = tool_speed(ctx, row.kind, row.op.c_str());
    char buf[96];
    if (tool > 0)
        snprintf(buf, sizeof buf, "x vaultline %.2f", row.mbps() / tool);
    else
        snprintf(buf, sizeof buf, "no vaultline row to compare with");
    row.note += (row.note.empty() ? "" : "; ") + std::string(buf);
}

measurement timed_job(bench_context &ctx, const data_kind &k, const char *op_name,
                      const job_method &how, TransferJobPtr job) {
    settle_disk();
    stopwatch clock;
    JobOutcome outcome = how.run(std::move(job));
    measurement row = make_row(k, op_name, how.name.c_str(), clock.seconds());
    if (outcome.failed || outcome.cancelled || !outcome.leftOut.empty())
        fail_row(ctx, row, "the job failed: " + outcome.failure.path + ": " + outcome.failure.why);
    note_against_tool(ctx, row);
    return row;
}

// A delete's time swings with the disk's more than the other rows do: the
// tree is deleted kDeleteRuns times by the job, each right after the
// tool's `rm -r` of the same tree in the same vault (added again, not
// timed, before each), and the job's row and the tool's delete row take
// the medians of these runs. The vault is mounted here between the tool's
// runs only (the tool takes its lock).
constexpr int kDeleteRuns = 3;

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool mount_again(const std::string &drive) {
    return fs_mount(drive.c_str()) == 0 && fs_login(bench_password) == 0;
}

void interleaved_deletes(bench_context &ctx, const data_kind &k, const job_method &how,
                         const std::string &drive, const std::string &name) {
    const std::vector<std::string> env = {std::string("VAULTLINE_PASSWORD=") + bench_password};
    const std::string log = ctx.work + "/logs/" + how.name + "-delete.log";
    std::vector<double> mine, tools;
    measurement removal = make_row(k, op::remove, how.name.c_str(), 0);
    for (int r = 0; r < kDeleteRuns && removal.ok; ++r) {
        if (!ctx.opt.tool_path.empty()) {
            fs_umount();
            settle_disk();
            run_result rm = run_process({ctx.opt.tool_path, "rm", drive, name, "-r"}, env, log);
            bool back = mount_again(drive);
            if (rm.ok() && back)
                tools.push_back(rm.seconds);
            if (!back) {
                fail_row(ctx, removal, "the vault did not open again after the tool's rm -r");
                break;
            }
            TransferReport quiet;
            JobOutcome again = RunTransferJob(*MakeAddJob({k.path}, ""), quiet);
            if (again.failed || again.cancelled) {
                fail_row(ctx, removal, "the tree could not be added again");
                break;
            }
        }
        measurement one = timed_job(ctx, k, op::remove, how, MakeDeleteJob({name}, false));
        if (!one.ok) {
            removal = one;
            break;
        }
        mine.push_back(one.seconds);
        if (r + 1 < kDeleteRuns) {
            TransferReport quiet;
            RunTransferJob(*MakeAddJob({k.path}, ""), quiet);
        }
    }
    if (removal.ok) {
        removal.seconds = median_of(mine);
        removal.note.clear(); // the last run's
        note_stored(removal, drive);
        // The tool's row: the median of its runs beside these.
        for (measurement &m : ctx.rep.rows)
            if (tools.size() == mine.size() && m.kind == k.name && m.op == op::remove &&
                m.method == method::tool && m.ok) {
                m.seconds = median_of(tools);
                const std::string said = "median of runs beside the ";
                if (size_t at = m.note.find(said); at != std::string::npos)
                    m.note.erase(at >= 2 ? at - 2 : at); // an earlier section's median
                m.note += (m.note.empty() ? "" : "; ") + said + how.name + "'s";
            }
        note_against_tool(ctx, removal);
        removal.note += "; median of " + std::to_string(mine.size()) + " runs";
    }
    ctx.rep.rows.push_back(removal);
}

// Adds k into a vault of its own, saves it back, and deletes it from the
// vault when asked.
void add_save_delete(bench_context &ctx, const data_kind &k, const job_method &how, bool remove) {
    std::string dir = ctx.work + "/" + how.name + "-" + k.name, drive = dir + "/drive",
                out = dir + "/out";
    make_dirs(drive);
    make_dirs(out);
    SessionSetDrive(drive);
    if (fs_mount(drive.c_str()) != ENOENT || fs_mkfs(bench_password, "") != 0) {
        ctx.rep.notes.push_back(how.name + " section: the vault could not be created");
        fs_umount();
        return;
    }
    measurement add = timed_job(ctx, k, op::add, how, MakeAddJob({k.path}, ""));
    if (add.ok)
        note_stored(add, drive);
    ctx.rep.rows.push_back(add);
    std::string name = k.path.substr(k.path.rfind('/') + 1), why;
    if (add.ok) {
        evict_tree(drive);
        measurement save = timed_job(ctx, k, op::extract, how, MakeSaveJob({name}, out));
        if (save.ok && !same_tree(k.path, out + "/" + name, why))
            fail_row(ctx, save, why);
        ctx.rep.rows.push_back(save);
    }
    if (add.ok && remove)
        interleaved_deletes(ctx, k, how, drive, name);
    fs_umount();
    remove_tree(dir);
}

} // namespace

void run_job_rows(bench_context &ctx, const job_method &how, bool every_kind) {
    for (const data_kind &k : data_kinds(ctx.data, ctx.opt)) {
        const bool tree = k.name == std::string(kind::tree);
        if (tree || (every_kind && k.name != std::string(kind::incompressible)))
            add_save_delete(ctx, k, how, tree);
    }
}

void run_engine_section(bench_context &ctx) {
    job_method engine{method::engine, [](TransferJobPtr job) {
                          TransferReport quiet; // no conflicts: the folders are fresh
                          return RunTransferJob(*job, quiet);
                      }};
    run_job_rows(ctx, engine, false);
}
