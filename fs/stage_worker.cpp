/*
 * Runs tasks one at a time on a second thread: busy_ marks the single slot, submit fills it, run
 * empties it outside the lock, and the first error stays in error_ for each later wait.
 */
#include "stage_worker.h"

#include <cerrno>

stage_worker::stage_worker() : thread_([this] { run(); }) {}

stage_worker::~stage_worker() {
    {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return !busy_; });
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void stage_worker::submit(std::function<int()> task) {
    {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return !busy_; });
        task_ = std::move(task);
        busy_ = true;
    }
    cv_.notify_all();
}

int stage_worker::wait() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return !busy_; });
    if (error_) {
        errno = error_;
        return -1;
    }
    return 0;
}

void stage_worker::run() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        cv_.wait(lock, [this] { return busy_ || stop_; });
        if (!busy_ && stop_)
            return;
        std::function<int()> task = std::move(task_);
        bool skip = error_ != 0;
        lock.unlock();
        int err = 0;
        // A task that fails with errno 0 is recorded as EIO, because error_ being 0 means that
        // nothing has failed yet.
        if (!skip && task() < 0)
            err = errno ? errno : EIO;
        lock.lock();
        if (err && !error_)
            error_ = err;
        busy_ = false;
        cv_.notify_all();
    }
}
