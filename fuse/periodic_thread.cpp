#include "periodic_thread.h"

namespace vault_fs {

periodic_thread::periodic_thread(std::function<bool()> task, std::chrono::milliseconds period)
    : task_(std::move(task)), period_(period), thread_([this] { run(); }) {}

periodic_thread::~periodic_thread() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void periodic_thread::run() {
    std::unique_lock<std::mutex> lock(m_);
    while (!cv_.wait_for(lock, period_, [this] { return stop_; })) {
        lock.unlock(); // the task may take a while: the destructor need not wait to ask
        bool more = task_();
        lock.lock();
        if (!more)
            return;
    }
}

} // namespace vault_fs
