// The main queue's wake: a loop asleep until its next due time is woken by a task posted from
// another thread, once until it takes its tasks, and not after it has stopped listening.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/main_queue.hpp"

namespace {

TEST(MainQueue, APostWakesTheLoopOnceUntilItTakesItsTasks) {
    engine::MainQueue q;
    std::atomic<int> wakes{0};
    q.set_wake([&] { ++wakes; });
    std::thread([&] {
        q.post([] {});
        q.post([] {});
    }).join();
    EXPECT_EQ(wakes, 1);  // the second finds the loop already woken
    EXPECT_EQ(q.take_due().size(), 2u);
    q.post([] {});
    EXPECT_EQ(wakes, 2);  // taken: the next post wakes it again
    // A delayed task is the loop's own due time, not a wake.
    q.take_due();
    q.post_after(1, [] {});
    EXPECT_EQ(wakes, 2);
    q.set_wake(nullptr);
    q.post([] {});
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(q.take_due().size(), 1u);
}

}  // namespace
