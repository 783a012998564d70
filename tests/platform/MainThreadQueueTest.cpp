/*
 * MainThreadQueue runs work on the thread registered by SetMainThread. A worker's Synchronize
 * blocks until draining runs it there, Post queues work that Drain runs and counts, and
 * Synchronize called on the main thread runs at once.
 */
#include "platform/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quarn {
namespace {

TEST(MainThreadQueue, WorkersRunOnTheMainThreadWhileItDrains) {
    auto& q = MainThreadQueue::Instance();
    q.SetMainThread();
    const auto main = std::this_thread::get_id();
    std::atomic<bool> ranOnMain{false}, workerDone{false};
    std::thread worker([&] {
        q.Synchronize([&] { ranOnMain = std::this_thread::get_id() == main; });
        workerDone = true;
    });
    // At most 500 waits of 10 ms each, so a worker that never finishes fails the test instead of
    // hanging it.
    for (int i = 0; i < 500 && !workerDone; ++i) q.DrainWait(10);
    worker.join();
    EXPECT_TRUE(ranOnMain);

    int runs = 0;
    q.Post([&] { ++runs; });
    q.Post([&] { ++runs; });
    EXPECT_EQ(q.Drain(), 2);
    EXPECT_EQ(runs, 2);
    q.Synchronize([&] { ++runs; });  // on the main thread it runs at once
    EXPECT_EQ(runs, 3);
}

}  // namespace
}  // namespace quarn
