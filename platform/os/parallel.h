// Moving many files at once: threads that run one task per file, so that
// while one waits for the disk, the others work.
#ifndef PLATFORM_OS_PARALLEL_H
#define PLATFORM_OS_PARALLEL_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace os {

// How many files move at once. Small files cost more waiting for the disk
// than working, so there are more threads than processors.
size_t parallel_workers();

// From this size on, a file keeps a processor busy by itself (the storage
// core moves it through its own second thread) and holds buffers of
// several MiB.
constexpr uint64_t large_file = 8u << 20;

// Worker threads fed one task at a time by one thread, which decides as it
// walks what comes next (asking questions, making folders) while the files
// already decided move. Up to workers() tasks wait beside the ones running:
// when that many wait, submit sleeps until only workers() tasks are left,
// so the feeding thread wakes once for a batch, not for every small file,
// and no worker runs dry meanwhile. After each sleep it calls woken, so
// that it can report progress from its own thread.
//
// Calling sequence, all on the feeding thread: submit... drain; the
// destructor drains and ends the threads. Threads start as tasks need them.
class task_pool {
  public:
    explicit task_pool(size_t workers = parallel_workers());
    ~task_pool();
    task_pool(const task_pool &) = delete;
    task_pool &operator=(const task_pool &) = delete;

    // Runs task(w) on a worker; w (below workers()) tells which one, for
    // state of its own.
    void submit(std::function<void(size_t w)> task, const std::function<void()> &woken = {});
    // Waits until every task handed in has finished.
    void drain(const std::function<void()> &woken = {});
    size_t workers() const { return workers_; }

  private:
    // Sleeps while more than most tasks are pending, until down_to are.
    void sleep_while_over(size_t most, size_t down_to, const std::function<void()> &woken);
    void work(size_t w);

    const size_t workers_;
    std::mutex mutex_;
    std::condition_variable task_ready_, task_done_;
    std::deque<std::function<void(size_t)>> queue_;
    size_t pending_ = 0; // handed in and not finished
    bool feederWaits_ = false;
    size_t feederWaitsFor_ = 0; // the feeder sleeps until pending_ is down to this
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

// Calls job(i, w) for every item i (sizes[i] bytes) on up to
// parallel_workers() threads, this one among them, starting the items in
// order; w (below parallel_workers()) tells which thread, for state of its
// own. Once stop() says so, no further item starts. A large file holds
// buffers of several MiB: at most one per processor runs at once.
void for_each_parallel(const std::vector<uint64_t> &sizes,
                       const std::function<void(size_t i, size_t w)> &job,
                       const std::function<bool()> &stop);

} // namespace os

#endif
