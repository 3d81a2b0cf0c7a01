// Timing the peers on the compressible, incompressible and tree data, all
// the same way: the timed add ends when what the peer wrote is on the disk
// (fsync of an archive, syncfs for a folder of many files: the core flushes
// every object it writes before the add returns); before the timed
// extract, what it wrote is dropped from the page cache; the extracted
// copy is compared with the source outside the timing.
#include <memory>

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

void timed_extract(bench_context &ctx, peer &p, const data_kind &k, const peer_job &j) {
    evict_tree(j.stored);
    run_result r = p.before_extract(j);
    if (r.ok())
        r = p.extract(j);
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
