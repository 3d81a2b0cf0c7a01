#include "format_progress.h"

#include <random>

namespace mac {

static uint32_t SystemRandom() {
    static std::random_device device;
    return device();
}

FormatProgressModel::FormatProgressModel(RandomSource random) {
    uint32_t r = random ? random() : SystemRandom();
    steps_ = kFewestSteps + static_cast<int>(r % kStepChoices);
}

double FormatProgressModel::fraction() const {
    return full() ? 1.0 : static_cast<double>(done_) / steps_;
}

void FormatProgressModel::start(const RepeatingTimer &timer, std::function<void(double)> onProgress,
                                std::function<void()> onFull) {
    onProgress_ = std::move(onProgress);
    onFull_ = std::move(onFull);
    done_ = 0;
    timer(kTickMs, [this] { return tick(); });
}

bool FormatProgressModel::tick() {
    if (full())
        return false;
    ++done_;
    if (onProgress_)
        onProgress_(fraction());
    if (!full())
        return true;
    if (auto onFull = std::move(onFull_)) {
        onFull_ = nullptr;
        onFull();
    }
    return false;
}

} // namespace mac
