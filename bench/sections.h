// The parts of one benchmark run. Each appends its rows, notes and figures
// to the report; a part that cannot run says why in a note and goes on.
#ifndef BENCH_SECTIONS_H
#define BENCH_SECTIONS_H

#include <string>
#include <vector>

#include "datagen.h"
#include "options.h"
#include "results.h"

struct bench_context {
    const bench_options &opt;
    const data_set &data;
    std::string work; // the temporary folder
    bench_report &rep;
    int failures = 0; // round trips that did not give back the data
};

struct data_kind {
    const char *name;
    std::string path;
    uint64_t bytes, files;
};
// The four kinds of data in the order the table shows them.
std::vector<data_kind> data_kinds(const data_set &d, const bench_options &opt);

measurement make_row(const data_kind &k, const char *op_name, const char *method_name,
                     double seconds);
// Marks a row failed with a note, and counts the failure.
void fail_row(bench_context &ctx, measurement &row, const std::string &why);
// Records in the row what the vault folder on drive holds, and notes it as a
// share of the row's plaintext.
void note_stored(measurement &row, const std::string &drive);

void run_disk_section(bench_context &ctx);
void run_bound_section(bench_context &ctx);
void run_core_section(bench_context &ctx);
void run_tool_section(bench_context &ctx);
void run_engine_section(bench_context &ctx);
void run_program_section(bench_context &ctx);
// Within the program section: the second program's add and save jobs.
void run_usbenc_rows(bench_context &ctx);
void run_peers_section(bench_context &ctx);
void run_mount_section(bench_context &ctx);
void run_scaling_section(bench_context &ctx);
// Within the scaling section: the second program's pane opening a large
// folder beside the tool's listing of it.
void run_pane_scaling(bench_context &ctx);
void run_memory_section(bench_context &ctx);

// The memory test's child role: "add DRIVE FILE", "extract DRIVE" or
// "idle DRIVE". Returns the exit status.
int memory_child(int argc, char **argv);

#endif
