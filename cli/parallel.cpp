#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <semaphore>
#include <thread>

namespace {

// From this size on, the core moves a file through its own second thread.
constexpr uint64_t large_file = 8u << 20;

unsigned processors() {
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

// Four per processor: measured with 20,000 small files on 2 processors,
// cold caches, 8 threads add and save out 10-20 % faster than 4.
size_t parallel_workers() {
    return std::min(4 * processors(), 16u);
}

void for_each_parallel(const std::vector<uint64_t> &sizes,
                       const std::function<void(size_t i, size_t w)> &job,
                       const std::function<bool()> &stop) {
    std::atomic<size_t> next = 0;
    std::counting_semaphore<> large_slots(processors());
    auto work = [&](size_t w) {
        for (size_t i; !stop() && (i = next++) < sizes.size();) {
            bool large = sizes[i] >= large_file;
            if (large)
                large_slots.acquire();
            job(i, w);
            if (large)
                large_slots.release();
        }
    };
    size_t threads = std::min(parallel_workers(), sizes.size());
    std::vector<std::thread> helpers;
    for (size_t w = 1; w < threads; w++)
        helpers.emplace_back(work, w);
    work(0);
    for (std::thread &h : helpers)
        h.join();
}
