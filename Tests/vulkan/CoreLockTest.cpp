#include "vulkan/CoreLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace vktest
{
namespace
{
// Its holder takes it again (a destructor run under it takes it too), and it is free for another
// thread only once every hold has been given back.
TEST(CoreLockThreaded, IsTakenAgainByItsHolderAndFreedByTheLastRelease)
{
    vkdev::CoreLock lock;
    int value = 0;
    lock.lock();
    lock.lock();
    value = 1;
    lock.unlock();
    std::atomic<bool> taken{false};
    std::thread other([&] {
        std::lock_guard<vkdev::CoreLock> hold(lock);
        taken = true;
        value = 2;
    });
    // Still held once here: the other thread cannot have got in yet.
    EXPECT_FALSE(taken.load());
    EXPECT_EQ(1, value);
    lock.unlock();
    other.join();
    EXPECT_TRUE(taken.load());
    std::lock_guard<vkdev::CoreLock> hold(lock);
    EXPECT_EQ(2, value);
}

// Threads that take it in turn, nested or not, never overlap: a plain counter they all increment
// under it ends at the sum, and never more than one of them is inside at once. Those that find it
// held sleep and are woken, or the test never ends.
TEST(CoreLockThreaded, LetsOneThreadInAtATime)
{
    vkdev::CoreLock lock;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    long counter = 0;
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                std::lock_guard<vkdev::CoreLock> hold(lock);
                const int now = inside.fetch_add(1) + 1;
                int most = mostInside.load();
                while (now > most && !mostInside.compare_exchange_weak(most, now))
                {
                }
                if ((round + t) % 3 == 0)
                {
                    std::lock_guard<vkdev::CoreLock> again(lock);
                    ++counter;
                }
                else
                    ++counter;
                inside.fetch_sub(1);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(long(kThreads) * kRounds, counter);
    EXPECT_EQ(1, mostInside.load());
}
} // namespace
} // namespace vktest
