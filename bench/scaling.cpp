// Scaling of the core with the size of a folder, in one vault: adding N
// small files (4 KiB of text each) to an empty folder for each N, once with
// every file flushed as it is closed (the default) and once with batched
// writing (flushed at the end, timed), listing the largest of those folders,
// and opening a file 32 folders deep beside one at the root. A small N is
// added several times, to fresh folders, and its median kept, like the
// listings and lookups: a single run of 100 files is mostly noise. Then the
// second program's pane opens a folder of the largest N (pane_scaling.cpp).
#include <algorithm>
#include <cstdio>
#include <vector>

#include "clock.h"
#include "core_io.h"
#include "datagen.h"
#include "files.h"
#include "fs/fs.h"
#include "sections.h"

namespace {

constexpr size_t file_bytes = 4096;
constexpr int repeats = 15;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string folder_name(uint64_t n, bool batched = false, int round = 0) {
    char name[48];
    snprintf(name, sizeof name, "%s%llu", batched ? "b" : "n", (unsigned long long)n);
    return round ? std::string(name) + "-" + std::to_string(round) : name;
}

// Rounds for N files: about 10,000 files in all, at most 5 rounds.
int rounds_for(uint64_t n) {
    return int(std::clamp<uint64_t>(10000 / std::max<uint64_t>(n, 1), 1, 5));
}

bool add_files(const std::string &dir, uint64_t n, const std::vector<uint8_t> &content,
               scale_point &pt, std::string &error) {
    if (fs_mkdir(dir.c_str()) < 0) {
        error = "cannot create vault folder " + dir;
        return false;
    }
    char name[64];
    stopwatch clock;
    for (uint64_t i = 0; i < n; i++) {
        snprintf(name, sizeof name, "%s/f%06llu.txt", dir.c_str(), (unsigned long long)i);
        if (!core_put(name, content.data(), content.size(), error))
            return false;
    }
    pt = {n, clock.seconds()};
    return true;
}

// Lists a folder; the median time of several listings, or -1 on a failure.
double list_time(const std::string &dir, uint64_t expected) {
    std::vector<double> times;
    for (int r = 0; r < repeats; r++) {
        stopwatch clock;
        fs_dir *d = fs_opendir(dir.c_str());
        uint64_t count = 0;
        while (d && fs_readdir(d))
            count++;
        times.push_back(clock.seconds());
        if (!d || fs_closedir(d) < 0 || count != expected)
            return -1;
    }
    return median(times);
}

// Opens a vault file and reads its first bytes; the median time, or -1.
double lookup_time(const std::string &path) {
    std::vector<double> times;
    char buf[64];
    for (int r = 0; r < repeats; r++) {
        stopwatch clock;
        int fd = fs_open(path.c_str(), FS_MODE_READ, 0);
        bool ok = fd >= 0 && fs_read(fd, buf, sizeof buf) > 0;
        if (fd >= 0)
            fs_close(fd);
        times.push_back(clock.seconds());
        if (!ok)
            return -1;
    }
    return median(times);
}

// Makes d1/d2/.../dN with a file at the bottom; returns the file's path.
std::string make_deep(int depth, const std::vector<uint8_t> &content, std::string &error) {
    std::string path;
    for (int i = 1; i <= depth; i++) {
        char part[16];
        snprintf(part, sizeof part, i > 1 ? "/d%d" : "d%d", i);
        path += part;
        if (fs_mkdir(path.c_str()) < 0) {
            error = "cannot create vault folder " + path;
            return "";
        }
    }
    path += "/leaf.txt";
    return core_put(path, content.data(), content.size(), error) ? path : "";
}

bool measure(const bench_options &opt, scaling_result &s, std::string &error) {
    random_bytes rng(11);
    std::vector<uint8_t> content(file_bytes);
    fill_text(rng, content.data(), content.size());
    for (uint64_t n : opt.scale_counts) {
        std::vector<double> flushed, batched;
        for (int round = 0; round < rounds_for(n); round++) {
            scale_point pt, bt;
            settle_disk();
            if (!add_files(folder_name(n, false, round), n, content, pt, error))
                return false;
            flushed.push_back(pt.seconds);
            settle_disk();
            stopwatch clock;
            if (!core_batched(
                    [&] { return add_files(folder_name(n, true, round), n, content, bt, error); },
                    error))
                return false;
            batched.push_back(clock.seconds()); // the final flush included
        }
        s.adds.push_back({n, median(flushed)});
        s.batched_adds.push_back({n, median(batched)});
    }
    s.listed = *std::max_element(opt.scale_counts.begin(), opt.scale_counts.end());
    s.list_seconds = list_time(folder_name(s.listed), s.listed);
    s.depth = opt.depth;
    std::string deep = make_deep(opt.depth, content, error);
    if (deep.empty() || !core_put("leaf.txt", content.data(), content.size(), error))
        return false;
    s.deep_lookup_seconds = lookup_time(deep);
    s.shallow_lookup_seconds = lookup_time("leaf.txt");
    if (s.list_seconds < 0 || s.deep_lookup_seconds < 0 || s.shallow_lookup_seconds < 0) {
        error = "a listing or lookup failed or gave the wrong count";
        return false;
    }
    return true;
}

} // namespace

void run_scaling_section(bench_context &ctx) {
    scaling_result &s = ctx.rep.scaling;
    s.ran = true;
    std::string drive = ctx.work + "/scaling", error;
    make_dirs(drive);
    if (!core_open(drive, error) || !measure(ctx.opt, s, error)) {
        s.ok = false;
        s.note = error;
        ctx.failures++;
    }
    core_close();
    remove_tree(drive);
    run_pane_scaling(ctx);
}
