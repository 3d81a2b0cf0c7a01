// Wall-clock time of one measured operation.
#ifndef BENCH_CLOCK_H
#define BENCH_CLOCK_H

#include <chrono>

class stopwatch {
  public:
    stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_;
};

#endif
