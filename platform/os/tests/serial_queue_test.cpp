// The serial queue: order, one task at a time, dropping what waits, asking
// the running task to stop, and waiting until idle.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <vector>

#include "platform/os/serial_queue.h"

namespace {

using namespace std::chrono_literals;

TEST(SerialQueue, RunsTasksOneAtATimeInPostingOrder) {
    os::serial_queue q;
    std::mutex m;
    std::vector<int> order;
    std::atomic<int> inside{0}, most{0};
    for (int i = 0; i < 50; ++i)
        q.post([&, i](std::stop_token) {
            int now = ++inside;
            most = std::max(most.load(), now);
            std::this_thread::sleep_for(50us);
            {
                std::lock_guard lock(m);
                order.push_back(i);
            }
            --inside;
        });
    ASSERT_TRUE(q.wait_idle());
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(most.load(), 1) << "two tasks overlapped";
}

// A task held at a gate: what was posted behind it is dropped (each drop
// function once, no task run), the running one sees its stop request, and
// a task posted afterwards still runs.
TEST(SerialQueue, DropsWhatWaitsAndAsksTheRunningTaskToStop) {
    os::serial_queue q;
    std::promise<void> started;
    std::atomic<bool> saw_stop{false};
    q.post([&](std::stop_token stop) {
        started.set_value();
        while (!stop.stop_requested())
            std::this_thread::sleep_for(1ms);
        saw_stop = true;
    });
    std::atomic<int> ran{0}, dropped{0};
    for (int i = 0; i < 3; ++i)
        q.post([&](std::stop_token) { ++ran; }, [&] { ++dropped; });
    q.post([&](std::stop_token) { ++ran; }); // no drop function
    started.get_future().wait();
    EXPECT_EQ(q.cancel_pending(), 4u);
    EXPECT_EQ(dropped.load(), 3);
    EXPECT_TRUE(q.cancel_running());
    std::atomic<bool> after{false};
    q.post([&](std::stop_token stop) { after = !stop.stop_requested(); });
    ASSERT_TRUE(q.wait_idle());
    EXPECT_TRUE(saw_stop.load());
    EXPECT_EQ(ran.load(), 0);
    EXPECT_TRUE(after.load()) << "a stop request is the running task's alone";
    EXPECT_FALSE(q.cancel_running()) << "nothing runs once idle";
}

TEST(SerialQueue, WaitingFromItsOwnThreadIsRefusedAndIdleAtStart) {
    os::serial_queue q;
    EXPECT_TRUE(q.wait_idle());
    EXPECT_FALSE(q.on_queue_thread());
    std::atomic<int> answer{-1};
    q.post(
        [&](std::stop_token) { answer = (q.wait_idle() ? 1 : 0) + (q.on_queue_thread() ? 2 : 0); });
    ASSERT_TRUE(q.wait_idle());
    EXPECT_EQ(answer.load(), 2);
}

// Destroying the queue drops what waits; nothing runs after it is gone.
// The promises and the releasing thread outlive the queue, so the first
// task is still waiting when the queue goes.
TEST(SerialQueue, DestructionDropsPendingTasks) {
    std::atomic<int> ran{0}, dropped{0};
    std::promise<void> started, release;
    auto gate = release.get_future().share();
    std::thread later;
    {
        os::serial_queue q;
        q.post([&, gate](std::stop_token) {
            started.set_value();
            gate.wait();
            ++ran;
        });
        for (int i = 0; i < 5; ++i)
            q.post([&](std::stop_token) { ++ran; }, [&] { ++dropped; });
        started.get_future().wait();
        later = std::thread([&] {
            std::this_thread::sleep_for(20ms);
            release.set_value();
        });
    }
    later.join();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(dropped.load(), 5);
}

} // namespace
