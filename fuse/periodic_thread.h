// A thread of the mount's own that calls a task at a fixed period: the
// idle unmount and the commit of the open batch of changes.
#ifndef FUSE_PERIODIC_THREAD_H
#define FUSE_PERIODIC_THREAD_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vault_fs {

// Calls task every period until it returns false or the thread is
// destroyed; destroying it waits for a call under way.
class periodic_thread {
  public:
    periodic_thread(std::function<bool()> task, std::chrono::milliseconds period);
    ~periodic_thread();
    periodic_thread(const periodic_thread &) = delete;
    periodic_thread &operator=(const periodic_thread &) = delete;

  private:
    void run();

    std::function<bool()> task_;
    std::chrono::milliseconds period_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace vault_fs

#endif
