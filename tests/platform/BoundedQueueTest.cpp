// The queue between a maker and a user thread: everything in order, the maker held back when it
// runs a full queue ahead, and closing it ends both waits.
#include "platform/BoundedQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace quarn {
namespace {

TEST(BoundedQueue, GivesOutEverythingInOrderWhileTheMakerWaitsWhenItIsFull) {
    constexpr int kItems = 2000;
    BoundedQueue<int> queue(3);
    std::atomic<int> pushed{0};
    std::thread maker([&] {
        for (int i = 0; i < kItems; ++i) {
            ASSERT_TRUE(queue.Push(i));
            ++pushed;
        }
        queue.Close();
    });
    // Nobody takes: the maker stops at the capacity.
    for (int i = 0; i < 500 && pushed < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(pushed.load(), 3);
    std::vector<int> taken;
    for (int item = 0; queue.Pop(item);) taken.push_back(item);
    maker.join();
    ASSERT_EQ(taken.size(), size_t(kItems));
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(taken[size_t(i)], i);
}

TEST(BoundedQueue, TryPopTakesWhatThereIsWithoutWaiting) {
    BoundedQueue<int> queue(2);
    int item = 0;
    EXPECT_FALSE(queue.TryPop(item));
    ASSERT_TRUE(queue.Push(7));
    EXPECT_TRUE(queue.TryPop(item));
    EXPECT_EQ(item, 7);
    EXPECT_FALSE(queue.TryPop(item));
}

TEST(BoundedQueue, ClosingRefusesNewItemsReleasesAWaitingMakerAndKeepsWhatItHolds) {
    BoundedQueue<int> queue(1);
    ASSERT_TRUE(queue.Push(1));
    std::atomic<int> result{-1};
    std::thread maker([&] { result = queue.Push(2) ? 1 : 0; });  // waits: the queue is full
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(result.load(), -1);
    queue.Close();
    maker.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(queue.Push(3));
    int item = 0;
    EXPECT_TRUE(queue.Pop(item));
    EXPECT_EQ(item, 1);
    EXPECT_FALSE(queue.Pop(item));

    // A user waiting on an empty queue is released too.
    BoundedQueue<int> empty(4);
    std::thread user([&] {
        int none = 0;
        EXPECT_FALSE(empty.Pop(none));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    empty.Close();
    user.join();
}

}  // namespace
}  // namespace quarn
