// Helpers shared by the sections.
#include "sections.h"

#include <cstdio>

#include "core_io.h"
#include "files.h"

// An empty opt.kinds selects everything. The order comes from the list here, whatever was asked
// for.
std::vector<data_kind> data_kinds(const data_set &d, const bench_options &opt) {
    std::vector<data_kind> all = {{kind::compressible, d.compressible, opt.kind_bytes, 1},
                                  {kind::incompressible, d.incompressible, opt.kind_bytes, 1},
                                  {kind::tree, d.tree, d.tree_bytes, d.tree_files},
                                  {kind::large, d.large, opt.large_bytes, 1}};
    std::vector<data_kind> chosen;
    for (const data_kind &k : all)
        if (opt.kinds.empty() || opt.kinds.count(k.name))
            chosen.push_back(k);
    return chosen;
}

measurement make_row(const data_kind &k, const char *op_name, const char *method_name,
                     double seconds) {
    measurement r;
    r.kind = k.name, r.op = op_name, r.method = method_name;
    r.bytes = k.bytes, r.files = k.files, r.seconds = seconds;
    return r;
}

// Call this before the row is pushed to the report: push_back stores a copy, so a later change
// would not reach it.
void fail_row(bench_context &ctx, measurement &row, const std::string &why) {
    row.ok = false;
    row.note = why;
    ctx.failures++;
}

// 50 MB held for 200 MB of plaintext gives "stored 25.0 %", added after a comma if the row already
// has a note. A row with no bytes gives 0.0 instead of dividing by zero.
void note_stored(measurement &row, const std::string &drive) {
    row.stored = total_size(list_files(drive + "/" + vault_folder_name));
    char note[64];
    snprintf(note, sizeof note, "stored %.1f %%",
             row.bytes ? 100.0 * double(row.stored) / double(row.bytes) : 0.0);
    row.note = row.note.empty() ? note : row.note + ", " + note;
}
