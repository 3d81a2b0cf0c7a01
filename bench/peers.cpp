// Timing the peers on the compressible, incompressible and tree data, all
// the same way: the timed add ends when what the peer wrote is on the disk
// (fsync of an archive, syncfs for a folder of many files: the core flushes
// every object it writes before the add returns); before the timed
// extract, what it wrote is dropped from the page cache; the extracted
// copy is compared with the source outside the timing.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "clock.h"
#include "files.h"
#include "peers.h"
#include "sections.h"

namespace {

peer_job make_job(const bench_context &ctx, const peer &p, const data_kind &k) {
    peer_job j;
    j.source = k.path;
    j.parent = k.path.substr(0, k.path.rfind('/'));
    j.name = k.path.substr(k.path.rfind('/') + 1);
    j.dir = ctx.work + "/" + p.method_name() + "-" + k.name;
    j.stored = j.dir + "/" + p.stored_name();
    j.out = j.dir + "/out";
    j.log = ctx.work + "/logs/" + p.method_name() + "-" + k.name + ".log";
    j.password = "bench-peer-password";
    j.password_file = ctx.work + "/peer-password";
    return j;
}

measurement peer_row(bench_context &ctx, const data_kind &k, const char *op_name, const peer &p,
                     const run_result &r, double seconds) {
    measurement row = make_row(k, op_name, p.method_name(), seconds);
    row.peak_rss_kib = r.peak_rss_kib;
    if (!r.ok())
        fail_row(ctx, row, r.failure());
    return row;
}

// Times the add, flush included; false when it failed.
bool timed_add(bench_context &ctx, peer &p, const data_kind &k, const peer_job &j) {
    run_result r = p.before_add(j);
    double seconds = 0;
    if (r.ok()) {
        settle_disk();
        stopwatch clock;
        r = p.add(j);
        bool flushed = r.ok() && flush_written(j.stored);
        seconds = clock.seconds();
        if (r.ok() && !flushed)
            r.exit_code = -1, r.output_tail = "cannot flush " + j.stored;
    }
    measurement row = peer_row(ctx, k, op::add, p, r, seconds);
    ctx.rep.rows.push_back(row);
    return row.ok && p.after_add(j).ok();
}

// 4 KiB reads at random offsets (fixed seed, 4 KiB aligned) in the large
// file of a mounted folder, on one descriptor in this process, as a
// database or a disk image reads: the per-read cost. What the copy out
// left in the page cache is dropped first, so every read reaches the
// folder's process; the file is opened inside the timing, so whatever a
// peer does once per open file (the tool's mount: one pass through the
// file's stream to find its access points) is shared out over the reads.
// The bytes are compared with the source afterwards.
constexpr int random_reads = 2000;
constexpr size_t random_read_size = 4096;

void timed_random_reads(bench_context &ctx, peer &p, const data_kind &k, const peer_job &j) {
    std::string path = p.mounted_file(j);
    if (path.empty() || k.name != std::string(kind::large) || k.bytes < random_read_size)
        return;
    evict_tree(j.stored);
    std::vector<uint64_t> offsets;
    std::mt19937_64 rng(34);
    for (int i = 0; i < random_reads; i++)
        offsets.push_back(rng() % (k.bytes / random_read_size) * random_read_size);
    std::vector<char> got(offsets.size() * random_read_size);
    std::string why;
    stopwatch clock;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        clock = stopwatch();
        for (size_t i = 0; i < offsets.size() && why.empty(); i++)
            if (pread(fd, got.data() + i * random_read_size, random_read_size,
                      static_cast<off_t>(offsets[i])) != static_cast<ssize_t>(random_read_size))
                why = "short read at " + std::to_string(offsets[i]);
    } else {
        why = "cannot open " + path;
    }
    double seconds = clock.seconds();
    if (fd >= 0)
        close(fd);
    measurement row = make_row(k, op::random_read, p.method_name(), seconds);
    row.bytes = offsets.size() * random_read_size;
    row.files = 1;
    row.peak_rss_kib = p.server_peak_kib(j);
    int src = open(k.path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> want(random_read_size);
    for (size_t i = 0; i < offsets.size() && why.empty(); i++)
        if (src < 0 ||
            pread(src, want.data(), random_read_size, static_cast<off_t>(offsets[i])) !=
                static_cast<ssize_t>(random_read_size) ||
            memcmp(want.data(), got.data() + i * random_read_size, random_read_size) != 0)
            why = "wrong bytes at " + std::to_string(offsets[i]);
    if (src >= 0)
        close(src);
    if (!why.empty()) {
        fail_row(ctx, row, why);
    } else {
        char note[96];
        snprintf(note, sizeof note, "%d reads, %.3f ms a read%s", random_reads,
                 seconds * 1e3 / random_reads,
                 row.peak_rss_kib >= 0 ? "; peak: the mount's process" : "");
        row.note = note;
    }
    ctx.rep.rows.push_back(row);
}

// sqlite's pattern in a mounted folder: 100 transactions of 100 inserts
// each, through the sqlite3 shell with its defaults (a rollback journal,
// each commit flushed with fsync), timed as a child process. The row's
// bytes are those of the script, the same for every peer; the rows are
// counted afterwards.
constexpr int sqlite_transactions = 100, sqlite_rows = 100;

void timed_sqlite(bench_context &ctx, peer &p, const data_kind &k, const peer_job &j) {
    std::string file = p.mounted_file(j);
    std::string sqlite = find_program("sqlite3");
    if (file.empty() || k.name != std::string(kind::large))
        return;
    if (sqlite.empty()) {
        ctx.rep.notes.push_back(std::string(p.method_name()) + " sqlite row not run: no sqlite3");
        return;
    }
    std::string script = "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, value REAL);\n";
    for (int t = 0, id = 0; t < sqlite_transactions; t++) {
        script += "BEGIN;\n";
        for (int r = 0; r < sqlite_rows; r++, id++)
            script += "INSERT INTO t(name, value) VALUES('row " + std::to_string(id) +
                      " of the bench', " + std::to_string(id * 0.5) + ");\n";
        script += "COMMIT;\n";
    }
    std::string script_path = j.dir + "/bench.sql";
    write_file(script_path, script.data(), script.size());
    std::string db = file.substr(0, file.rfind('/')) + "/bench.db";
    std::vector<std::string> env = {"Q=" + sqlite, "D=" + db, "S=" + script_path};
    run_result r = run_shell("\"$Q\" \"$D\" <\"$S\"", env, j.log);
    data_kind rows_kind = k;
    rows_kind.name = kind::database;
    rows_kind.bytes = script.size();
    rows_kind.files = 1;
    measurement row = peer_row(ctx, rows_kind, op::sqlite, p, r, r.seconds);
    if (row.ok) {
        run_result count = run_shell("[ \"$(\"$Q\" \"$D\" 'SELECT count(*) FROM t')\" = " +
                                         std::to_string(sqlite_transactions * sqlite_rows) + " ]",
                                     env, j.log);
        if (!count.ok())
            fail_row(ctx, row, "the database does not hold every row");
        else
            row.note = std::to_string(sqlite_transactions) + " transactions of " +
                       std::to_string(sqlite_rows) + " rows";
    }
    unlink(db.c_str());
    ctx.rep.rows.push_back(row);
}

void timed_extract(bench_context &ctx, peer &p, const data_kind &k, const peer_job &j) {
    evict_tree(j.stored);
    run_result r = p.before_extract(j);
    if (r.ok())
        r = p.extract(j);
    if (r.ok()) {
        timed_random_reads(ctx, p, k, j);
        timed_sqlite(ctx, p, k, j);
    }
    p.tidy(j);
    measurement row = peer_row(ctx, k, op::extract, p, r, r.seconds);
    std::string why;
    if (row.ok && !same_tree(k.path, j.out + "/" + j.name, why))
        fail_row(ctx, row, why);
    ctx.rep.rows.push_back(row);
}

} // namespace

void time_peer(bench_context &ctx, peer &p, const std::vector<data_kind> &kinds) {
    make_dirs(ctx.work + "/logs");
    write_file(ctx.work + "/peer-password", "bench-peer-password\n", 20);
    std::string why;
    if (!p.ready(why)) {
        ctx.rep.notes.push_back(std::string(p.method_name()) + " not run: " + why);
        return;
    }
    for (const data_kind &k : kinds) {
        peer_job j = make_job(ctx, p, k);
        make_dirs(j.out);
        if (timed_add(ctx, p, k, j))
            timed_extract(ctx, p, k, j);
        else
            p.tidy(j);
        remove_tree(j.dir);
    }
}

void run_peers_section(bench_context &ctx) {
    std::unique_ptr<peer> peers[] = {make_sevenzip_peer(), make_targz_peer(),
                                     make_gocryptfs_peer(ctx.work)};
    for (auto &p : peers)
        time_peer(ctx, *p, data_kinds(ctx.data, ctx.opt));
}
