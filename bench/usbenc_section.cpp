// The second program's add and save jobs as its windows start them: the
// disk file manager runs each on its queue through the shared engine and
// reads its tree again afterwards, beside `vaultline add` and `get` of the
// same data measured earlier in this run (the tool section). The vault is
// dropped from the page cache before a save, as before the tool's get;
// what a save wrote is compared outside the timing.
#include <optional>

#include "clock.h"
#include "core_io.h"
#include "files.h"
#include "fs/fs.h"
#include "mac/core/disk_file_manager.h"
#include "manager_call.h"
#include "sections.h"

namespace {

// A job's row: its time, failed unless the job went through whole.
measurement job_row(bench_context &ctx, const data_kind &k, const char *op_name,
                    mac::XXDiskFileManager &m,
                    const std::function<void(mac::DiskResultBlock)> &job) {
    settle_disk();
    stopwatch clock;
    auto r = call(m, job);
    measurement row = make_row(k, op_name, method::usbenc, clock.seconds());
    const auto *end = r ? std::any_cast<mac::JobEnd>(&r->successValue) : nullptr;
    if (!r || !r->isSuccess() || !end || !end->outcome.leftOut.empty())
        fail_row(ctx, row,
                 "the job failed: " + (r ? r->errorEare() + " " + r->errorCodeText() : ""));
    return row;
}

void add_and_save(bench_context &ctx, const data_kind &k) {
    const std::string dir = ctx.work + "/usbenc-" + k.name, drive = dir + "/drive",
                      out = dir + "/out";
    make_dirs(drive);
    make_dirs(out);
    std::string error;
    if (!core_open(drive, error)) { // makes the vault
        ctx.rep.notes.push_back(std::string("usbenc rows: ") + error);
        return;
    }
    core_close();
    mac::XXDiskFileManager m; // completions run at once on its queue
    auto open = call(m, [&](auto d) { m.startManagerWithDiskPath(drive, d); });
    auto login = call(m, [&](auto d) { m.loginWithPassword(bench_password, d); });
    auto tree = call(m, [&](auto d) { m.acquireProtectFileWithComplate(d); });
    if (!open || !open->isSuccess() || !login || !login->isSuccess() || !tree ||
        !tree->isSuccess()) {
        ctx.rep.notes.push_back("usbenc rows: the vault did not open");
        remove_tree(dir);
        return;
    }
    auto copy = std::any_cast<mac::VaultTreeCopy>(tree->successValue);
    mac::ProtectWrapperPtr root = mac::findProtectWrapper(copy.container, "/", true);
    measurement add = job_row(
        ctx, k, op::add, m, [&](auto d) { m.startEncoderSelectedFilePath({k.path}, root, {}, d); });
    if (add.ok)
        note_stored(add, drive);
    ctx.rep.rows.push_back(add);
    if (add.ok) {
        auto after = call(m, [&](auto d) { m.acquireProtectFileWithComplate(d); });
        std::string name = k.path.substr(k.path.rfind('/') + 1), why;
        mac::ProtectWrapperPtr item;
        if (after && after->isSuccess()) {
            auto now = std::any_cast<mac::VaultTreeCopy>(after->successValue);
            item = mac::findProtectWrapper(now.container, "/" + name, k.files > 1);
        }
        evict_tree(drive);
        measurement save = job_row(ctx, k, op::extract, m, [&](auto d) {
            m.startDecoderSelectedProtectFile({item}, out, {}, d);
        });
        if (save.ok && !same_tree(k.path, out + "/" + name, why))
            fail_row(ctx, save, why);
        ctx.rep.rows.push_back(save);
    }
    call(m, [&](auto d) { m.logOutComplate(d); });
    remove_tree(dir);
}

} // namespace

void run_usbenc_rows(bench_context &ctx) {
    for (const data_kind &k : data_kinds(ctx.data, ctx.opt))
        if (k.name == std::string(kind::tree) || k.name == std::string(kind::large))
            add_and_save(ctx, k);
}
