// A second thread for one stream: the owner hands it one task at a time and
// goes on with its own work (compressing, inflating) while the task runs.
// At most one task is in flight, so the buffers handed over stay bounded.
#ifndef FS_STAGE_WORKER_H
#define FS_STAGE_WORKER_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class stage_worker {
  public:
    stage_worker();
    ~stage_worker(); // waits for the task in flight
    stage_worker(const stage_worker &) = delete;
    stage_worker &operator=(const stage_worker &) = delete;

    // Waits for the previous task, then starts this one. A task returns 0,
    // or -1 with errno; after a failure later tasks are skipped.
    void submit(std::function<int()> task);
    // Waits for the task in flight: 0, or -1 with the errno of the first
    // failed task.
    int wait();

  private:
    std::mutex m_;
    std::condition_variable cv_;
    std::function<int()> task_;
    bool busy_ = false, stop_ = false;
    int error_ = 0;
    std::thread thread_;
    void run();
};

#endif
