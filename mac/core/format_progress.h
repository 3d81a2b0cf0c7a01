// The bar of the format dialog: it fills in N equal steps, one per tick of
// a 10 ms timer, N = 25 + (a random 32-bit number % 25), so 25 to 49 steps;
// it stands for no work. Once it is full the timer stops, and the format
// itself (XXDiskFileManager::formatDisk) runs.
//
// The timer and the random source are given, so a test drives the ticks
// itself.
#ifndef MAC_CORE_FORMAT_PROGRESS_H
#define MAC_CORE_FORMAT_PROGRESS_H

#include <cstdint>
#include <functional>

namespace mac {

class FormatProgressModel {
  public:
    using RandomSource = std::function<uint32_t()>;
    // Calls tick every intervalMs milliseconds until tick returns false
    // (the windows' side: a main-loop timeout).
    using RepeatingTimer = std::function<void(int intervalMs, std::function<bool()> tick)>;

    static constexpr int kTickMs = 10;
    static constexpr int kFewestSteps = 25;
    static constexpr int kStepChoices = 25; // so at most 49 steps

    // random: the program's default is the system's random device.
    explicit FormatProgressModel(RandomSource random = {});

    int steps() const { return steps_; }
    int done() const { return done_; }
    // done / steps, 1 once full.
    double fraction() const;
    bool full() const { return done_ >= steps_; }

    // Starts the timer. Each tick fills one more step and tells onProgress
    // the fraction; the last one tells 1, stops the timer and runs onFull,
    // once.
    void start(const RepeatingTimer &timer, std::function<void(double)> onProgress,
               std::function<void()> onFull);
    // One step; false once the bar is full (the timer then stops).
    bool tick();

  private:
    int steps_ = kFewestSteps;
    int done_ = 0;
    std::function<void(double)> onProgress_;
    std::function<void()> onFull_;
};

} // namespace mac

#endif
