// What one run measured: throughput rows, scaling, peak memory and the
// issue's targets judged against them. Filled by the sections, read by the
// table and the JSON writer.
//
// A row's speed is plaintext bytes per second in MB/s (10^6 bytes). A row
// that failed keeps ok = false and says why in note; no figure is derived
// from it.
#ifndef BENCH_RESULTS_H
#define BENCH_RESULTS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Kinds of data and operations, as they appear in the table and the JSON.
namespace kind {
inline const char *const compressible = "compressible";
inline const char *const incompressible = "incompressible";
inline const char *const tree = "tree";
inline const char *const large = "large";
inline const char *const disk = "disk";
inline const char *const database = "database"; // a database written in a mounted folder
} // namespace kind

namespace op {
inline const char *const add = "add";             // compress + encrypt, or write
inline const char *const extract = "extract";     // decrypt + inflate, or read
inline const char *const overwrite = "overwrite"; // the same data added again over itself
inline const char *const remove = "delete";       // every file and folder of it deleted
// 4 KiB reads at random offsets in a mounted folder
inline const char *const random_read = "read 4K";
inline const char *const sqlite = "sqlite"; // transactions of inserts through the sqlite3 shell
} // namespace op

namespace method {
inline const char *const bound = "bound";
inline const char *const core = "core";
inline const char *const tool = "vaultline";
inline const char *const engine = "engine";   // the desktop program's transfer engine
inline const char *const program = "program"; // its jobs as its windows run them
inline const char *const usbenc = "usbenc";   // the second program's jobs, through its manager
inline const char *const sevenzip = "7z";
inline const char *const targz = "tar-gzip-openssl";
inline const char *const gocryptfs = "gocryptfs";
inline const char *const mount = "vaultline-mount"; // the tool's mounted folder
inline const char *const disk = "disk";
} // namespace method

struct measurement {
    std::string kind, op, method;
    uint64_t bytes = 0; // plaintext
    uint64_t files = 0;
    double seconds = 0;
    long peak_rss_kib = -1; // -1: not measured
    uint64_t stored = 0;    // bytes the vault folder holds afterwards; 0: not measured
    bool ok = true;
    std::string note;

    double mbps() const { return ok && seconds > 0 ? double(bytes) / seconds / 1e6 : 0; }
};

struct scale_point {
    uint64_t files = 0;
    double seconds = 0;
    double per_file() const { return files ? seconds / double(files) : 0; }
};

struct scaling_result {
    bool ran = false, ok = true;
    std::string note;
    std::vector<scale_point> adds;         // each file on the drive when fs_close returns
    std::vector<scale_point> batched_adds; // with the core's batched writing
    uint64_t listed = 0;                   // entries of the listed folder
    double list_seconds = 0;
    int depth = 0;
    double deep_lookup_seconds = 0, shallow_lookup_seconds = 0;
    // The second program's vault pane opening a folder of pane_entries
    // files (its tree loaded by the disk file manager, the folder sorted by
    // the pane), beside `vaultline ls -l` of that folder; medians.
    bool pane_ok = false;
    std::string pane_note;
    uint64_t pane_entries = 0;
    double pane_open_seconds = 0, pane_ls_seconds = 0;
};

struct memory_result {
    std::string op; // add, extract, or idle (mount and login only: the baseline)
    uint64_t bytes = 0;
    double seconds = 0;
    long peak_kib = -1;
    bool ok = true;
    std::string note;
};

struct target_result {
    std::string text;
    std::string need; // e.g. ">= 0.9"
    // One verdict per judged method ("core", "vaultline").
    struct verdict {
        std::string method;
        bool measured = false;
        double value = 0;
        bool pass = false;
        std::string why; // when not measured
    };
    std::vector<verdict> verdicts;
};

struct bench_report {
    std::vector<std::pair<std::string, std::string>> facts; // machine, sizes, load
    std::vector<measurement> rows;
    std::vector<std::string> notes; // skipped parts and their reasons
    scaling_result scaling;
    std::vector<memory_result> memory;
    std::vector<target_result> targets;

    // The successful row of kind, op and method, or nullptr.
    const measurement *find(const std::string &k, const std::string &o,
                            const std::string &m) const {
        for (const measurement &r : rows)
            if (r.ok && r.kind == k && r.op == o && r.method == m)
                return &r;
        return nullptr;
    }

    // Speed of row over that of method m on the same kind and operation (for
    // the disk, the disk's row of the same operation); 0 when either is missing.
    double ratio(const measurement &row, const std::string &m) const {
        const measurement *other = find(m == method::disk ? kind::disk : row.kind, row.op, m);
        return row.ok && other && other->mbps() > 0 ? row.mbps() / other->mbps() : 0;
    }
};

#endif
