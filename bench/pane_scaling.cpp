// The second program's vault pane on a large folder: a vault holding one
// folder of N files (the scaling section's largest N, 4 KiB each, added
// batched and not timed), opened as the program opens it after login (its
// disk file manager loads the tree, the pane opens the folder and sorts
// it), beside `vaultline ls DRIVE FOLDER -l` of the same folder, a child
// process that mounts, logs in and lists. Medians of a few runs each; the
// tool runs first, as the program holds the vault's lock while it is open.
#include <algorithm>
#include <any>
#include <cstdio>
#include <optional>
#include <vector>

#include "clock.h"
#include "core_io.h"
#include "datagen.h"
#include "files.h"
#include "fs/fs.h"
#include "mac/core/disk_file_manager.h"
#include "mac/core/vault_pane_model.h"
#include "manager_call.h"
#include "process.h"
#include "sections.h"

namespace {

constexpr int kRuns = 5;
constexpr const char *kFolder = "many";

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool make_folder(const std::string &drive, uint64_t n, std::string &error) {
    random_bytes rng(12);
    std::vector<uint8_t> content(4096);
    fill_text(rng, content.data(), content.size());
    bool ok =
        core_open(drive, error) &&
        core_batched(
            [&] {
                if (fs_mkdir(kFolder) < 0) {
                    error = "cannot create the folder";
                    return false;
                }
                char name[64];
                for (uint64_t i = 0; i < n; i++) {
                    snprintf(name, sizeof name, "%s/p%06llu.txt", kFolder, (unsigned long long)i);
                    if (!core_put(name, content.data(), content.size(), error))
                        return false;
                }
                return true;
            },
            error);
    core_close();
    return ok;
}

// The pane opening the folder: the tree loaded, then the vault and the
// folder opened (which sorts it). -1 when anything failed.
double pane_open(mac::XXDiskFileManager &m, uint64_t n) {
    stopwatch clock;
    auto loaded = call(m, [&](auto done) { m.acquireProtectFileWithComplate(done); });
    if (!loaded || !loaded->isSuccess())
        return -1;
    auto tree = std::any_cast<mac::VaultTreeCopy>(loaded->successValue);
    mac::HeaderSortState headers;
    mac::VaultPaneModel pane(headers);
    pane.loadTree(tree.container);
    pane.openFolder(pane.shownEntries().at(0));
    mac::ProtectWrapperPtr folder = mac::findProtectWrapper(tree.container, "/many", true);
    if (!pane.openFolder(folder))
        return -1;
    double seconds = clock.seconds();
    return pane.shownEntries().size() == n ? seconds : -1;
}

} // namespace

void run_pane_scaling(bench_context &ctx) {
    scaling_result &s = ctx.rep.scaling;
    const uint64_t n = *std::max_element(ctx.opt.scale_counts.begin(), ctx.opt.scale_counts.end());
    s.pane_entries = n;
    if (ctx.opt.tool_path.empty()) {
        s.pane_note = "skipped: no vaultline tool to compare with";
        return;
    }
    const std::string drive = ctx.work + "/pane", log = ctx.work + "/logs/pane-ls.log";
    make_dirs(drive);
    make_dirs(ctx.work + "/logs"); // the tool's section may have been left out
    std::string error;
    if (!make_folder(drive, n, error)) {
        s.pane_note = "FAILED: " + error;
        ctx.failures++;
        remove_tree(drive);
        return;
    }
    const std::vector<std::string> env = {std::string("VAULTLINE_PASSWORD=") + bench_password};
    std::vector<double> listed, opened;
    for (int r = 0; r < kRuns; r++) {
        run_result ls = run_process({ctx.opt.tool_path, "ls", drive, kFolder, "-l"}, env, log);
        if (!ls.ok()) {
            s.pane_note = "FAILED: vaultline ls: " + ls.failure();
            ctx.failures++;
            remove_tree(drive);
            return;
        }
        listed.push_back(ls.seconds);
    }
    {
        mac::XXDiskFileManager manager;
        auto open = call(manager, [&](auto d) { manager.startManagerWithDiskPath(drive, d); });
        auto login = call(manager, [&](auto d) { manager.loginWithPassword(bench_password, d); });
        for (int r = 0; r < kRuns && open && open->isSuccess() && login && login->isSuccess();
             r++) {
            double t = pane_open(manager, n);
            if (t < 0)
                break;
            opened.push_back(t);
        }
        call(manager, [&](auto d) { manager.logOutComplate(d); });
    }
    remove_tree(drive);
    if (opened.size() != static_cast<size_t>(kRuns)) {
        s.pane_note = "FAILED: the pane did not open the folder";
        ctx.failures++;
        return;
    }
    s.pane_ls_seconds = median(listed);
    s.pane_open_seconds = median(opened);
    s.pane_ok = true;
}
