// vaultline-bench: generates the data in a temporary folder, runs every
// section in turn, judges the targets and prints the table (and JSON).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "clock.h"
#include "files.h"
#include "fs/compress.h"
#include "json_out.h"
#include "process.h"
#include "sections.h"
#include "table.h"
#include "targets.h"

namespace {

// Runs the whole benchmark as one process that can also serve as its own child. main first looks
// for a child role, then parses the options, makes the work folder and generates the data that the
// sections share through bench_context. The sections add their results to the report and count
// failures in the context; only after the last one are the targets judged and the report printed.
// The exit status is 0 for success, 1 for a failed setup or failed operations and 2 for bad usage.
std::string load_average() {
    double l[3] = {0, 0, 0};
    if (getloadavg(l, 3) < 0)
        return "unknown";
    char buf[64];
    snprintf(buf, sizeof buf, "%.2f %.2f %.2f", l[0], l[1], l[2]);
    return buf;
}

std::string describe_data(const bench_options &o, const data_set &d) {
    char buf[256];
    // The shift by 20 turns bytes into MiB: 268435456 gives 256. kind_bytes appears twice because
    // it is the size of both files.
    snprintf(buf, sizeof buf,
             "compressible %llu MiB, incompressible %llu MiB, tree %llu files of 1-16 KiB "
             "(%.1f MiB), large %llu MiB",
             (unsigned long long)(o.kind_bytes >> 20), (unsigned long long)(o.kind_bytes >> 20),
             (unsigned long long)d.tree_files, double(d.tree_bytes) / 1048576.0,
             (unsigned long long)(o.large_bytes >> 20));
    return buf;
}

std::string make_work_dir(const bench_options &opt) {
    std::string parent = opt.parent_dir;
    if (parent.empty())
        parent = getenv("TMPDIR") && *getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    std::string templ = parent + "/vaultline-bench-XXXXXX";
    // mkdtemp creates the folder and replaces the X characters in templ's own buffer, so templ
    // then holds the real name. An empty result tells main that it failed.
    return mkdtemp(templ.data()) ? templ : "";
}

void run_section(bench_context &ctx, const std::string &name, void (*fn)(bench_context &)) {
    if (!ctx.opt.runs(name)) {
        // The note keeps a left out section visible in the report.
        ctx.rep.notes.push_back(name + " section skipped on request");
        return;
    }
    fprintf(stderr, "vaultline-bench: %s...\n", name.c_str());
    stopwatch clock;
    fn(ctx);
    fprintf(stderr, "vaultline-bench: %s done in %.1f s\n", name.c_str(), clock.seconds());
}

void run_all(bench_context &ctx) {
    // Paired by index with bench_sections, so both lists need the same order and length. A section
    // added to one alone would run under a wrong name or read past the end of this array.
    static void (*const fns[])(bench_context &) = {
        run_disk_section,    run_bound_section,   run_core_section,  run_tool_section,
        run_engine_section,  run_program_section, run_peers_section, run_mount_section,
        run_scaling_section, run_memory_section};
    for (size_t i = 0; i < bench_sections.size(); i++)
        run_section(ctx, bench_sections[i], fns[i]);
}

} // namespace

int main(int argc, char **argv) {
    // Must come before parse_options, which knows neither child role and would reject it as an
    // unknown option. run_child in memory.cpp starts this program with --memory-child.
    if (argc >= 2 && !strcmp(argv[1], "--memory-child"))
        return memory_child(argc, argv);
    if (argc >= 2 && !strcmp(argv[1], "--measure-child"))
        return measure_child(argc, argv);
    bench_options opt;
    std::string error;
    int parsed = parse_options(argc, argv, opt, error);
    if (parsed)
        return parsed == 1 ? 0 : (fprintf(stderr, "vaultline-bench: %s\n", error.c_str()), 2);
#ifdef VAULTLINE_TOOL_PATH
    // The built-in path is only a default; --vaultline has already been parsed and wins.
    if (opt.tool_path.empty())
        opt.tool_path = VAULTLINE_TOOL_PATH;
#endif
    std::string work = make_work_dir(opt);
    if (work.empty()) {
        perror("vaultline-bench: cannot create the temporary folder");
        return 1;
    }
    bench_report rep;
    rep.facts.push_back({"mode", opt.mode});
    rep.facts.push_back({"cpus", std::to_string(sysconf(_SC_NPROCESSORS_ONLN))});
    rep.facts.push_back({"load before", load_average()});
    rep.facts.push_back({"compressor", compressor_name()});
    rep.facts.push_back({"folder", work});

    data_set data;
    fprintf(stderr, "vaultline-bench: generating data in %s...\n", work.c_str());
    if (!make_dirs(work + "/data") || !generate_data(opt, work + "/data", data, error)) {
        fprintf(stderr, "vaultline-bench: %s\n", error.c_str());
        remove_tree(work);
        return 1;
    }
    rep.facts.push_back({"data", describe_data(opt, data)});
    bench_context ctx{opt, data, work, rep};
    run_all(ctx);
    rep.facts.push_back({"load after", load_average()});
    // Needs the results of all sections, and must precede print_report and write_json, which show
    // the verdicts.
    judge_targets(opt, rep);
    print_report(rep);
    if (!opt.json_path.empty() && !write_json(rep, opt.json_path))
        fprintf(stderr, "vaultline-bench: cannot write %s\n", opt.json_path.c_str());
    if (ctx.failures)
        printf("\n%d measured operation(s) failed or did not give the data back: see above\n",
               ctx.failures);
    if (!opt.keep)
        remove_tree(work);
    return ctx.failures ? 1 : 0;
}
