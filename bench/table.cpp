// Printing the report.
#include "table.h"

#include <cstdio>
#include <string>

// Prints the finished benchmark report to standard output as plain-text sections: facts,
// measurement rows, scaling, memory, targets, notes. It measures and judges nothing itself; it
// formats what the report already holds, so judge_targets must have filled the targets before
// print_report runs. Sections with missing figures print a dash, a failure note or n/a, or are
// left out.
const char *const row_methods[7] = {method::bound,    method::core,  method::tool,
                                    method::sevenzip, method::targz, method::gocryptfs,
                                    method::mount};
// Runs in parallel with ratio_titles: entry i here is the column headed by title i, so reorder or
// extend both together.
const char *const ratio_methods[5] = {method::bound, method::disk, method::sevenzip, method::targz,
                                      method::gocryptfs};

namespace {

const char *const kinds[] = {kind::compressible, kind::incompressible, kind::tree,
                             kind::large,        kind::database,       kind::disk};
const char *const ratio_titles[5] = {"x bound", "x disk", "x 7z", "x tgz", "x gocfs"};

// Ratios from 0.001 to thousands in seven columns, keeping three digits.
void print_ratio(double x) {
    // Zero or less stands for no ratio. Otherwise decimals shrink as x grows to stay within seven
    // columns: 250.4 prints as 250, 12.34 as 12.3, 0.05 as 0.050 and 0.0004 as 4e-04.
    if (x <= 0)
        printf(" %7s", "-");
    else
        printf(x >= 100    ? " %7.0f"
               : x >= 10   ? " %7.1f"
               : x >= 0.1  ? " %7.2f"
               : x >= 1e-3 ? " %7.3f"
                           : " %7.0e",
               x);
}

void print_row(const bench_report &rep, const measurement &r) {
    printf("%-15s %-9s %-17s", r.kind.c_str(), r.op.c_str(), r.method.c_str());
    // A failed row shows its note straight after FAILED; its speed, ratios and peak are not
    // printed.
    if (!r.ok) {
        printf(" %9s  %s\n", "FAILED", r.note.c_str());
        return;
    }
    printf(" %9.1f", r.mbps());
    // A method's ratio to itself is passed as 0, so its own column shows a dash rather than 1.00.
    for (const char *m : ratio_methods)
        print_ratio(r.method == m ? 0 : rep.ratio(r, m));
    // A negative peak means it was not measured; 65536 KiB prints as 64.0.
    r.peak_rss_kib >= 0 ? printf(" %8.1f", double(r.peak_rss_kib) / 1024) : printf(" %8s", "-");
    printf("  %s\n", r.note.c_str());
}

void print_rows(const bench_report &rep) {
    printf("%-15s %-9s %-17s %9s", "data", "op", "method", "MB/s");
    for (const char *t : ratio_titles)
        printf(" %7s", t);
    printf(" %8s  %s\n", "peak MiB", "note");
    // The two fixed lists set the order, whatever order the rows were measured in; rows sharing
    // kind and operation keep their order in rep.rows. A kind or operation absent from these lists
    // is not printed.
    for (const char *k : kinds)
        for (const char *o :
             {op::add, op::extract, op::overwrite, op::remove, op::random_read, op::sqlite})
            for (const measurement &r : rep.rows)
                if (r.kind == k && r.op == o)
                    print_row(rep, r);
}

void print_adds(const char *how, const std::vector<scale_point> &adds) {
    // adds[0] is the baseline and is read only inside the loop, so an empty list is harmless. With
    // 2 ms per file first and 3 ms later, the later line ends in x1.50.
    for (const scale_point &p : adds)
        printf("  add %6llu files to an empty folder, %s: %8.3f ms per file  (x%.2f of the "
               "first)\n",
               (unsigned long long)p.files, how, p.per_file() * 1e3,
               adds[0].per_file() > 0 ? p.per_file() / adds[0].per_file() : 0.0);
}

void print_scaling(const scaling_result &s) {
    if (!s.ran)
        return;
    printf("\nScaling (core, one vault, 4 KiB files, warm cache)\n");
    // After a failure the add points gathered so far are still printed; the listing, lookup and
    // pane figures are not.
    if (!s.ok)
        printf("  FAILED: %s\n", s.note.c_str());
    print_adds("flushed", s.adds);
    print_adds("batched", s.batched_adds);
    if (!s.ok)
        return;
    printf("  list a folder of %llu entries: %.3f ms\n", (unsigned long long)s.listed,
           s.list_seconds * 1e3);
    printf("  open and read a file %d folders deep: %.3f ms (at the root: %.3f ms)\n", s.depth,
           s.deep_lookup_seconds * 1e3, s.shallow_lookup_seconds * 1e3);
    // The pane comparison has its own success flag, so its failure leaves the lines above intact.
    if (!s.pane_ok) {
        printf("  usbenc pane: %s\n", s.pane_note.c_str());
        return;
    }
    printf("  usbenc pane opens a folder of %llu entries (load + sort): %.1f ms; "
           "vaultline ls -l of it: %.1f ms (%.2f x)\n",
           (unsigned long long)s.pane_entries, s.pane_open_seconds * 1e3, s.pane_ls_seconds * 1e3,
           s.pane_ls_seconds > 0 ? s.pane_open_seconds / s.pane_ls_seconds : 0.0);
}

void print_memory(const std::vector<memory_result> &mem) {
    if (mem.empty())
        return;
    printf("\nPeak memory of the core (maximum resident set of a fresh process)\n");
    for (const memory_result &m : mem) {
        // The idle entry involves no file, so it gets its own label and no size or speed.
        const char *what = m.op == "idle" ? "mount and login only" : m.op.c_str();
        if (!m.ok)
            printf("  %-22s FAILED: %s\n", what, m.note.c_str());
        else if (m.op == "idle")
            printf("  %-22s %8.1f MiB\n", what, double(m.peak_kib) / 1024);
        else
            printf("  %-22s %8.1f MiB  (%llu MiB file, %.1f MB/s)\n", what,
                   double(m.peak_kib) / 1024, (unsigned long long)(m.bytes >> 20),
                   m.seconds > 0 ? double(m.bytes) / m.seconds / 1e6 : 0.0);
    }
}

void print_targets(const std::vector<target_result> &targets) {
    printf("\nSpeed and memory targets, judged on this run\n");
    printf("  %-55s %-7s %-22s %-22s %-22s\n", "target", "need", "core", "vaultline", "program");
    for (const target_result &t : targets) {
        printf("  %-55s %-7s", t.text.c_str(), t.need.c_str());
        // A target judged for the program alone has one verdict; two blank cells push it into the
        // third column.
        if (t.verdicts.size() == 1 && t.verdicts[0].method == method::program)
            printf(" %-22s %-22s", "", ""); // the program's column
        // Cells follow the order of the target's methods. A value of 0.85 missing a need of 0.9
        // because of add reads "0.85 FAIL (add)". Text beyond 95 characters is cut by snprintf,
        // while the 22-column width only pads.
        for (const target_result::verdict &v : t.verdicts) {
            char cell[96];
            if (v.measured)
                snprintf(cell, sizeof cell, "%.2f %s%s%s%s", v.value, v.pass ? "pass" : "FAIL",
                         v.why.empty() ? "" : " (", v.why.c_str(), v.why.empty() ? "" : ")");
            else
                snprintf(cell, sizeof cell, "n/a (%s)", v.why.c_str());
            printf(" %-22s", cell);
        }
        printf("\n");
    }
}

} // namespace

void print_report(const bench_report &rep) {
    printf("vaultline-bench: MB/s of plaintext (10^6 bytes per second); x NAME = this row's\n"
           "speed over NAME's on the same data and operation (x disk: over the disk's\n"
           "flushed write for add, cold read for extract)\n");
    for (const auto &f : rep.facts)
        printf("  %-12s %s\n", f.first.c_str(), f.second.c_str());
    printf("\n");
    print_rows(rep);
    print_scaling(rep.scaling);
    print_memory(rep.memory);
    print_targets(rep.targets);
    if (!rep.notes.empty())
        printf("\nNotes\n");
    for (const std::string &n : rep.notes)
        printf("  - %s\n", n.c_str());
}
