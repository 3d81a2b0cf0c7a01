#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <semaphore>
#include <system_error>

namespace os {

namespace {

unsigned processors() {
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

// Four per processor: measured with 20,000 small files on 2 processors,
// cold caches, 8 threads add and save out 10-20 % faster than 4.
size_t parallel_workers() {
    return std::min(4 * processors(), 16u);
}

task_pool::task_pool(size_t workers) : workers_(std::max<size_t>(workers, 1)) {}

task_pool::~task_pool() {
    drain();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    task_ready_.notify_all();
    for (std::thread &t : threads_)
        t.join();
}

void task_pool::sleep_while_over(size_t most, size_t down_to, const std::function<void()> &woken) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (pending_ <= most)
            return;
        feederWaits_ = true;
        feederWaitsFor_ = down_to;
        task_done_.wait(lock, [&] { return pending_ <= down_to; });
        feederWaits_ = false;
    }
    if (woken)
        woken();
}

void task_pool::submit(std::function<void(size_t w)> task, const std::function<void()> &woken) {
    sleep_while_over(2 * workers_ - 1, workers_, woken);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(task));
        ++pending_;
        // Only the feeding thread adds threads, so threads_ needs no lock
        // of its own; a new one is started while tasks outnumber threads.
        if (threads_.size() < std::min(pending_, workers_))
            threads_.emplace_back(&task_pool::work, this, threads_.size());
    }
    task_ready_.notify_one();
}

void task_pool::drain(const std::function<void()> &woken) {
    sleep_while_over(0, 0, woken);
}

void task_pool::work(size_t w) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        task_ready_.wait(lock, [&] { return closing_ || !queue_.empty(); });
        if (queue_.empty())
            return;
        std::function<void(size_t)> task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task(w);
        lock.lock();
        --pending_;
        if (feederWaits_ && pending_ <= feederWaitsFor_)
            task_done_.notify_one();
    }
}

// The list is known before the first item starts, so each worker takes the
// next item itself from a shared counter: no thread hands items to another,
// and a worker sleeps only once the list is done. Through the queue of a
// task_pool, every small file of a tree cost one or two wake-ups between
// threads.
void for_each_parallel(const std::vector<uint64_t> &sizes,
                       const std::function<void(size_t i, size_t w)> &job,
                       const std::function<bool()> &stop) {
    std::counting_semaphore<> large_slots(processors());
    std::atomic<size_t> next{0};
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
    size_t workers = std::min(parallel_workers(), sizes.size());
    std::vector<std::thread> threads;
    for (size_t w = 1; w < workers; w++) {
        try {
            threads.emplace_back(work, w);
        } catch (const std::system_error &) {
            break; // no more threads to be had: fewer do the work
        }
    }
    work(0);
    for (std::thread &t : threads)
        t.join();
}

} // namespace os
