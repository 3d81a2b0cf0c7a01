// Wall-clock time of one measured operation.
#ifndef BENCH_CLOCK_H
#define BENCH_CLOCK_H

#include <chrono>
#include <unistd.h>

// Flushes everything written so far; called before each timed operation.
// The core and gocryptfs flush whole file systems, and no method may pay
// for the writes of what ran before it (the generated data included).
inline void settle_disk() {
    sync();
}

class stopwatch {
  public:
    stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_;
};

#endif
