// The format dialog's bar, driven by a timer the test runs itself.
#include <gtest/gtest.h>

#include "mac/core/format_progress.h"

namespace mac {
namespace {

TEST(FormatProgress, StepsFromTheRandomNumber) {
    // The count is 25 plus the remainder of the number divided by 25: 25 gives 25 again, and
    // 1000000007 leaves 7 and gives 32. The number must stay unsigned: 0xFFFFFFFF leaves 20 and
    // gives 45, while as a signed -1 it would give 24, below the range.
    const std::pair<uint32_t, int> cases[] = {
        {0, 25}, {1, 26}, {24, 49}, {25, 25}, {49, 49}, {0xFFFFFFFFu, 45}, {1000000007u, 32},
    };
    for (const auto &[random, steps] : cases)
        EXPECT_EQ(FormatProgressModel([r = random] { return r; }).steps(), steps) << random;
    // Without a given source the model draws its own number, so just the range can be checked.
    for (int i = 0; i < 50; ++i) {
        int steps = FormatProgressModel().steps();
        EXPECT_GE(steps, 25);
        EXPECT_LE(steps, 49);
    }
}

// A fake main-loop timer: it notes the interval, and each tick moves its
// clock on by that interval, until the tick asks to stop.
struct FakeTimer {
    int interval = 0;
    int clockMs = 0;
    int ticks = 0;
    FormatProgressModel::RepeatingTimer timer() {
        return [this](int ms, std::function<bool()> tick) {
            interval = ms;
            bool again = true;
            // All ticks run inside start, which therefore returns with the bar full. The limit of
            // 1000 ends the loop if a tick never asks to stop.
            while (again && ticks < 1000) {
                clockMs += ms;
                ++ticks;
                again = tick();
            }
        };
    }
};

TEST(FormatProgress, FillsInEqualStepsThenStopsAndRunsTheFormatOnce) {
    // These give 25, 37 and 49 steps, so the bar is full after 250, 370 and 490 ms.
    for (uint32_t random : {0u, 12u, 24u}) {
        FormatProgressModel bar([random] { return random; });
        FakeTimer fake;
        std::vector<double> shown;
        int fullAt = -1, fulls = 0;
        bar.start(
            fake.timer(), [&](double f) { shown.push_back(f); },
            [&] {
                fullAt = fake.clockMs;
                ++fulls;
            });
        const int n = bar.steps();
        EXPECT_EQ(fake.interval, 10);
        EXPECT_EQ(fake.ticks, n) << "the timer stops at the last step";
        ASSERT_EQ(shown.size(), static_cast<size_t>(n));
        for (int k = 1; k <= n; ++k)
            EXPECT_DOUBLE_EQ(shown[k - 1], static_cast<double>(k) / n) << k;
        // Compared exactly, as the last step must reach 1.0 without a rounding remainder.
        EXPECT_EQ(shown.back(), 1.0);
        EXPECT_EQ(fulls, 1);
        EXPECT_EQ(fullAt, n * 10);
        EXPECT_TRUE(bar.full());
        EXPECT_FALSE(bar.tick()) << "a late tick changes nothing";
        EXPECT_EQ(fulls, 1);
    }
}

} // namespace
} // namespace mac
