// Judging the targets.
#include "targets.h"

#include <cstdio>
#include <functional>

namespace {

using verdict = target_result::verdict;
// Fills v.value and v.measured for a method, or v.why.
using value_fn = std::function<void(const bench_report &, verdict &)>;

// Turns the finished measurements into pass or miss verdicts. A table of targets pairs each text
// and bound with a function that draws one figure from the report. judge_targets runs that
// function once per method a target lists, then compares the figure with the bound. A value
// function either sets the value and marks it measured, or leaves a reason; a measured miss may
// carry a reason too, naming the row that set the figure. The report must already hold its rows,
// memory and scaling results.
enum class compare { at_least, at_most, below };

// One row of the target table. The need also appears as an argument of tool_over_core and
// program_over_tool, and the two must agree: this one decides the pass, the other only whether the
// slowest row is named.
struct target_def {
    std::string text;
    compare how;
    double need;
    value_fn value;
    // Rows that give no list are judged for both, even where the value function serves one of
    // them; the other then gets a reason such as "tool only" instead of a figure.
    std::vector<const char *> methods = {method::core, method::tool};
};

// The last branch stands for below, here and in meets, so a new enumerator needs a case in both.
const char *symbol(compare c) {
    return c == compare::at_least ? ">=" : c == compare::at_most ? "<=" : "<";
}

// The bound itself passes for at_least and at_most but not for below: 2 meets "<= 2", while 64
// misses "< 64".
bool meets(compare c, double value, double need) {
    return c == compare::at_least  ? value >= need
           : c == compare::at_most ? value <= need
                                   : value < need;
}

// v.value = speed of method / speed of other, for one kind and operation.
value_fn speed_ratio(const char *k, const char *o, const char *other) {
    // The function runs after speed_ratio has returned, so it captures by copy. For the names that
    // copies only the pointers, and the strings must outlive the table.
    return [=](const bench_report &rep, verdict &v) {
        const measurement *mine = rep.find(k, o, v.method);
        // Zero stands for no figure, whether the method's own row is missing or the ratio has
        // nothing to offer. The reason below names the other method if the own row was found, and
        // the method itself if not.
        v.value = mine ? rep.ratio(*mine, other) : 0;
        v.measured = v.value > 0;
        if (!v.measured)
            v.why = std::string("no ") + (mine ? other : v.method.c_str()) + " run";
    };
}

// The tool, not the core: v.value = the lowest of the tool's speed over the
// core's on the tree, across its add, extract, overwrite and delete; v.why
// names that operation when it misses need.
value_fn tool_over_core(double need) {
    return [=](const bench_report &rep, verdict &v) {
        if (v.method != method::tool) {
            v.why = "tool only";
            return;
        }
        // Null until the first ratio is taken, so that one is accepted whatever v.value held
        // before.
        const char *lowest = nullptr;
        for (const char *o : {op::add, op::extract, op::overwrite, op::remove}) {
            const measurement *mine = rep.find(kind::tree, o, v.method);
            double r = mine ? rep.ratio(*mine, method::core) : 0;
            // One missing operation leaves the whole target unmeasured, since a lowest over fewer
            // rows could hide the slow one.
            if (r <= 0) {
                v.why = std::string("no ") + o + " row of both";
                return;
            }
            // Ratios of 0.95, 0.88, 1.02 and 0.93 leave 0.88 and the extract operation; with a
            // need of 0.9 that operation becomes the reason.
            if (!lowest || r < v.value)
                v.value = r, lowest = o;
        }
        v.measured = true;
        if (v.value < need)
            v.why = lowest;
    };
}

// A program, not the tool: v.value = the lowest of the speed of its rows
// (those of method who) over the tool's; v.why names that row when it
// misses need.
value_fn program_over_tool(double need, const char *who = method::program) {
    return [=](const bench_report &rep, verdict &v) {
        std::string lowest;
        for (const measurement &mine : rep.rows) {
            if (mine.method != who || !mine.ok)
                continue;
            double r = rep.ratio(mine, method::tool);
            if (r <= 0) {
                v.why = "no vaultline row for " + mine.kind + " " + mine.op;
                return;
            }
            if (lowest.empty() || r < v.value)
                v.value = r, lowest = mine.kind + " " + mine.op;
        }
        v.measured = !lowest.empty();
        if (!v.measured)
            v.why = "not measured";
        else if (v.value < need)
            v.why = lowest;
    };
}

// v.value = peak resident set in MiB of the large file's add or extract.
value_fn peak_memory(const char *o) {
    return [=](const bench_report &rep, verdict &v) {
        // Below zero means not found; a core run that failed leaves it so.
        long kib = -1;
        // The core's peaks are kept in rep.memory, while the other methods carry theirs in their
        // ordinary rows. Should several successful core results match, the last one counts.
        if (v.method == method::core) {
            for (const memory_result &m : rep.memory)
                if (m.op == o && m.ok)
                    kib = m.peak_kib;
        } else if (const measurement *r = rep.find(kind::large, o, v.method)) {
            kib = r->peak_rss_kib;
        }
        if (kib < 0) {
            v.why = "not measured";
            return;
        }
        // 65536 KiB gives exactly 64 MiB, which misses a "below 64" target; 65535 KiB just meets
        // it.
        v.value = double(kib) / 1024.0;
        v.measured = true;
    };
}

// v.value = time per file of the largest N over that of the smallest N.
value_fn per_file_growth(bool batched) {
    return [=](const bench_report &rep, verdict &v) {
        const scaling_result &s = rep.scaling;
        const std::vector<scale_point> &adds = batched ? s.batched_adds : s.adds;
        // Growth needs two points, and a positive time in the first because it is the divisor
        // below.
        if (v.method != method::core || !s.ok || adds.size() < 2 || adds[0].per_file() <= 0) {
            v.why = v.method == method::core ? "not measured" : "core only";
            return;
        }
        // Relies on the points running from the smallest count to the largest. 0.2 ms per file
        // growing to 0.5 ms gives 2.5, a miss when at most 2 is allowed.
        v.value = adds.back().per_file() / adds.front().per_file();
        v.measured = true;
    };
}

// v.value = the second program's pane opening the folder over the tool's
// listing of it.
value_fn pane_over_listing() {
    return [](const bench_report &rep, verdict &v) {
        const scaling_result &s = rep.scaling;
        if (!s.pane_ok || s.pane_ls_seconds <= 0) {
            v.why = "not measured";
            return;
        }
        v.value = s.pane_open_seconds / s.pane_ls_seconds;
        v.measured = true;
    };
}

std::vector<target_def> definitions(const bench_options &opt) {
    char scale[128], mem[64];
    snprintf(scale, sizeof scale, "add %llu files to a folder: per file / at %llu",
             (unsigned long long)opt.scale_counts.back(),
             (unsigned long long)opt.scale_counts.front());
    snprintf(mem, sizeof mem, "%llu MiB file", (unsigned long long)(opt.large_bytes >> 20));
    return {
        {"add compressible / gocryptfs", compare::at_least, 0.9,
         speed_ratio(kind::compressible, op::add, method::gocryptfs)},
        {"add compressible / 7z -mx1", compare::at_least, 5,
         speed_ratio(kind::compressible, op::add, method::sevenzip)},
        {"add incompressible / disk flushed write", compare::at_least, 0.9,
         speed_ratio(kind::incompressible, op::add, method::disk)},
        {"extract compressible / bound", compare::at_least, 0.9,
         speed_ratio(kind::compressible, op::extract, method::bound)},
        {"extract compressible / 7z", compare::at_least, 2,
         speed_ratio(kind::compressible, op::extract, method::sevenzip)},
        {"add tree / tar-gzip-openssl", compare::at_least, 2,
         speed_ratio(kind::tree, op::add, method::targz)},
        {"add tree / gocryptfs", compare::at_least, 4,
         speed_ratio(kind::tree, op::add, method::gocryptfs)},
        {"extract tree / tar-gzip-openssl", compare::at_least, 1.2,
         speed_ratio(kind::tree, op::extract, method::targz)},
        {"tree rows of the tool / the core's (lowest)", compare::at_least, 0.9,
         tool_over_core(0.9)},
        {std::string(scale) + ", flushed", compare::at_most, 2, per_file_growth(false)},
        {std::string(scale) + ", batched", compare::at_most, 2, per_file_growth(true)},
        {std::string("peak MiB adding the ") + mem, compare::below, 64, peak_memory(op::add)},
        {std::string("peak MiB reading the ") + mem, compare::below, 64, peak_memory(op::extract)},
        // At most 20 times gocryptfs's time a read: 1 / 20 of its speed.
        {std::string("read 4K at random offsets in the ") + mem + " / gocryptfs",
         compare::at_least,
         0.05,
         speed_ratio(kind::large, op::random_read, method::gocryptfs),
         {method::mount}},
        {std::string("peak MiB of the mount reading the ") + mem + " at random offsets",
         compare::below,
         64,
         peak_memory(op::random_read),
         {method::mount}},
        // The tree through the mount against the tool: in at most 2 times
        // vaultline add's time, out at most 1.5 times vaultline get's.
        {"tree copied into the mount / vaultline add",
         compare::at_least,
         0.5,
         speed_ratio(kind::tree, op::add, method::tool),
         {method::mount}},
        {"tree copied out of the mount / vaultline get",
         compare::at_least,
         0.67,
         speed_ratio(kind::tree, op::extract, method::tool),
         {method::mount}},
        // At most 1.5 times gocryptfs's time.
        {"sqlite: 100 transactions of 100 rows / gocryptfs",
         compare::at_least,
         0.67,
         speed_ratio(kind::database, op::sqlite, method::gocryptfs),
         {method::mount}},
        // At most 1.1 times the tool's time: 1 / 1.1 of its speed.
        {"program rows / vaultline (lowest)",
         compare::at_least,
         0.91,
         program_over_tool(0.91),
         {method::program}},
        {"usbenc add and save rows / vaultline (lowest)",
         compare::at_least,
         0.9,
         program_over_tool(0.9, method::usbenc),
         {method::program}},
        {"usbenc pane opening the largest folder / ls -l",
         compare::at_most,
         2,
         pane_over_listing(),
         {method::program}},
    };
}

} // namespace

// Appends one result per definition, in table order, without clearing rep.targets, so a second
// call would list them all twice.
void judge_targets(const bench_options &opt, bench_report &rep) {
    for (const target_def &d : definitions(opt)) {
        target_result t;
        t.text = d.text;
        char need[32];
        // %g drops trailing zeros, giving ">= 0.9" and ">= 5".
        snprintf(need, sizeof need, "%s %g", symbol(d.how), d.need);
        t.need = need;
        for (const char *m : d.methods) {
            verdict v;
            v.method = m;
            d.value(rep, v);
            // Without a measurement the value is not looked at, and the verdict cannot pass.
            v.pass = v.measured && meets(d.how, v.value, d.need);
            t.verdicts.push_back(v);
        }
        rep.targets.push_back(t);
    }
}
