#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Twice the processors: a thread waiting for the disk leaves its processor
// to another. More adds little and costs memory for large files.
size_t parallel_workers()
{
    unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
    return std::min(2 * cpus, 8u);
}

void for_each_parallel(size_t count, const std::function<void(size_t i, size_t w)> &job,
                       const std::function<bool()> &stop)
{
    std::atomic<size_t> next = 0;
    auto work = [&](size_t w) {
        for (size_t i; !stop() && (i = next++) < count;)
            job(i, w);
    };
    size_t threads = std::min(parallel_workers(), count);
    std::vector<std::thread> helpers;
    for (size_t w = 1; w < threads; w++)
        helpers.emplace_back(work, w);
    work(0);
    for (std::thread &h : helpers)
        h.join();
}
