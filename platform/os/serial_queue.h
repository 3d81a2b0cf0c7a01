// One worker thread that runs tasks one at a time, in the order they were
// posted. A program runs every step that touches its vault here, so the
// steps never overlap and always happen in the order they were asked for.
//
// Invariants: at most one task runs at any time; tasks start in posting
// order; every posted task is either run once or dropped once (its drop
// function, when it has one, is then called instead), never both.
//
// Calling sequence: post() from any thread; cancel_pending() drops what has
// not started; cancel_running() asks the running task to stop (through its
// stop token, which a long task checks); wait_idle() blocks until nothing is
// running or waiting. The destructor drops what is pending, asks the running
// task to stop and joins the thread.
#ifndef PLATFORM_OS_SERIAL_QUEUE_H
#define PLATFORM_OS_SERIAL_QUEUE_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace os {

class serial_queue {
  public:
    using task = std::function<void(std::stop_token)>;
    using drop = std::function<void()>;

    serial_queue();
    ~serial_queue();
    serial_queue(const serial_queue &) = delete;
    serial_queue &operator=(const serial_queue &) = delete;

    // Queues run. When the task is dropped before it starts (cancel_pending
    // or the destructor), dropped runs instead, on the dropping thread.
    void post(task run, drop dropped = {});
    // Drops every task that has not started; returns how many.
    size_t cancel_pending();
    // Asks the running task, if any, to stop. false when none runs.
    bool cancel_running();
    // Blocks until no task runs and none waits. false at once when called
    // from the queue's own thread, where waiting could never end.
    bool wait_idle();
    // Whether the calling thread is the queue's worker.
    bool on_queue_thread() const;

  private:
    struct entry {
        task run;
        drop dropped;
    };
    void work(std::stop_token quit);

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::deque<entry> pending_;
    bool running_ = false;
    std::stop_source current_;
    std::jthread thread_; // last: started once the rest is ready
};

} // namespace os

#endif
