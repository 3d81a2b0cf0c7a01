// Peak memory of the core while adding and while reading the large file:
// each runs in a fresh child process (this program in its child role), and
// its maximum resident set comes from wait4. A child that only mounts and
// logs in gives the baseline of the process itself.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core_io.h"
#include "files.h"
#include "process.h"
#include "sections.h"

namespace {

memory_result run_child(bench_context &ctx, const std::string &mode, const std::string &drive) {
    std::string log = ctx.work + "/logs/memory-" + mode + ".log";
    run_result r =
        run_process({self_path(), "--memory-child", mode, drive, ctx.data.large}, {}, log);
    memory_result m;
    m.op = mode;
    m.bytes = mode == "idle" ? 0 : ctx.opt.large_bytes;
    m.seconds = r.seconds;
    m.peak_kib = r.peak_rss_kib;
    if (!r.ok()) {
        m.ok = false;
        m.note = r.failure();
        ctx.failures++;
    }
    return m;
}

int child_add(const std::string &file) {
    std::string error;
    if (core_add_file(file, "large", error))
        return 0;
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
}

int child_extract(const std::string &file) {
    std::string error;
    read_totals t;
    std::error_code ec;
    if (!core_read("large", t, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (t.bytes != std::filesystem::file_size(file, ec)) {
        fprintf(stderr, "read %llu bytes, not the file's size\n", (unsigned long long)t.bytes);
        return 1;
    }
    return 0;
}

} // namespace

int memory_child(int argc, char **argv) {
    if (argc != 5)
        return 2;
    std::string mode = argv[2], drive = argv[3], file = argv[4], error;
    if (!core_open(drive, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int r = mode == "add" ? child_add(file) : mode == "extract" ? child_extract(file) : 0;
    core_close();
    return r;
}

void run_memory_section(bench_context &ctx) {
    std::string drive = ctx.work + "/memory";
    make_dirs(drive);
    make_dirs(ctx.work + "/logs");
    memory_result add = run_child(ctx, "add", drive);
    ctx.rep.memory.push_back(add);
    if (!add.ok)
        return;
    ctx.rep.memory.push_back(run_child(ctx, "idle", drive));
    evict_tree(drive);
    ctx.rep.memory.push_back(run_child(ctx, "extract", drive));
    remove_tree(drive);
}
