/*
 * Hands posted tasks through a deque to one worker thread and runs them there. The deque, running_
 * and current_ change only under mutex_, but work() lets the lock go while a task runs, so posting
 * and cancelling stay possible meanwhile. wake_ tells the worker of new work; idle_ tells
 * wait_idle() that the last task is gone.
 */
#include "serial_queue.h"

#include <utility>
#include <vector>

namespace os {

serial_queue::serial_queue() : thread_([this](std::stop_token quit) { work(quit); }) {}

serial_queue::~serial_queue() {
    cancel_pending();
    cancel_running();
    thread_.request_stop();
    wake_.notify_all();
    // jthread joins on destruction.
}

void serial_queue::post(task run, drop dropped) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back({std::move(run), std::move(dropped)});
    }
    wake_.notify_one();
}

size_t serial_queue::cancel_pending() {
    std::deque<entry> gone;
    {
        std::lock_guard lock(mutex_);
        gone.swap(pending_);
        // While a task runs the queue is not idle yet; work() notifies once that task has returned
        // and the deque is empty.
        if (!running_)
            idle_.notify_all();
    }
    // Outside the lock: a drop function may post again.
    for (entry &e : gone)
        if (e.dropped)
            e.dropped();
    return gone.size();
}

bool serial_queue::cancel_running() {
    std::lock_guard lock(mutex_);
    if (!running_)
        return false;
    current_.request_stop();
    return true;
}

bool serial_queue::wait_idle() {
    if (on_queue_thread())
        return false;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !running_ && pending_.empty(); });
    return true;
}

bool serial_queue::on_queue_thread() const {
    return std::this_thread::get_id() == thread_.get_id();
}

void serial_queue::work(std::stop_token quit) {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, quit, [this] { return !pending_.empty(); });
        if (pending_.empty())
            return; // asked to quit with nothing left
        entry next = std::move(pending_.front());
        pending_.pop_front();
        running_ = true;
        // A new source for each task, so that a stop asked of one does not reach the next.
        current_ = std::stop_source();
        std::stop_token token = current_.get_token();
        lock.unlock();
        next.run(token);
        next = {}; // the task's captures go before the queue says it is idle
        lock.lock();
        running_ = false;
        if (pending_.empty())
            idle_.notify_all();
    }
}

} // namespace os
