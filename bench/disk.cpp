// The disk's own speed, the physical bound for incompressible data: a file
// of random bytes written in 1 MiB blocks and flushed (fsync inside the
// timing), then dropped from the page cache and read back.
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "clock.h"
#include "datagen.h"
#include "files.h"
#include "sections.h"

namespace {

bool write_flushed(const std::string &path, uint64_t bytes, double &seconds) {
    std::unique_ptr<uint8_t[]> buf(new uint8_t[MiB]);
    random_bytes rng(9);
    rng.fill(buf.get(), MiB);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    settle_disk();
    stopwatch clock;
    bool ok = true;
    for (uint64_t done = 0; ok && done < bytes; done += MiB) {
        buf[0]++; // no two blocks alike
        ok = write(fd, buf.get(), MiB) == ssize_t(MiB);
    }
    ok = ok && fsync(fd) == 0;
    seconds = clock.seconds();
    return close(fd) == 0 && ok;
}

bool read_cold(const std::string &path, double &seconds) {
    evict_tree(path);
    settle_disk();
    stopwatch clock;
    bool ok = read_blocks(path, MiB, [](const uint8_t *, size_t) {});
    seconds = clock.seconds();
    return ok;
}

} // namespace

void run_disk_section(bench_context &ctx) {
    std::string path = ctx.work + "/disk-test.bin";
    uint64_t bytes = (ctx.opt.disk_bytes + MiB - 1) / MiB * MiB;
    data_kind k{kind::disk, path, bytes, 1};
    double w = 0, r = 0;
    measurement write_row = make_row(k, op::add, method::disk, 0);
    measurement read_row = make_row(k, op::extract, method::disk, 0);
    write_row.note = "flushed write", read_row.note = "read after dropping the cache";
    if (!write_flushed(path, bytes, w)) {
        fail_row(ctx, write_row, "cannot write " + path);
        fail_row(ctx, read_row, "nothing to read");
    } else if (!read_cold(path, r)) {
        fail_row(ctx, read_row, "cannot read " + path);
    }
    write_row.seconds = w, read_row.seconds = r;
    ctx.rep.rows.push_back(write_row);
    ctx.rep.rows.push_back(read_row);
    remove_tree(path);
}
