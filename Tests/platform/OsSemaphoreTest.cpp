// The os semaphore: counts up to its maximum, and no Release is lost between threads, whether the
// waiters block or find counts already there (Release wakes only when someone waits).

#include "os/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

TEST(OsSemaphore, CountsUpToItsMaximum)
{
    os::Semaphore semaphore(1, 3);
    EXPECT_TRUE(semaphore.Release(2));
    EXPECT_FALSE(semaphore.Release(1)) << "past the maximum";
    EXPECT_FALSE(semaphore.Release(0));
    EXPECT_FALSE(semaphore.Release(-1));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(semaphore.TryWait()) << i;
    EXPECT_FALSE(semaphore.TryWait());
    EXPECT_FALSE(semaphore.WaitFor(0));
    EXPECT_TRUE(semaphore.Release(3));
    EXPECT_TRUE(semaphore.WaitFor(0));
    EXPECT_TRUE(semaphore.WaitFor(os::Semaphore::kInfinite));
    semaphore.Wait();
    EXPECT_FALSE(semaphore.TryWait());
}

// The threaded cases run with each way of looking for a count before sleeping: a waiter that finds
// one while pausing or yielding takes it as surely as one woken from its sleep.
class OsSemaphoreThreaded : public ::testing::TestWithParam<os::Semaphore::WaitStyle>
{
};

// Many threads release single counts and batches while as many wait (blocking and with a long
// limit): every count is taken exactly once and nobody sleeps through a Release.
TEST_P(OsSemaphoreThreaded, ManyThreadsLoseNoRelease)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 20000;
    os::Semaphore semaphore(0, kThreads * kPerThread, GetParam());
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&semaphore, t] {
            for (int i = 0; i < kPerThread;)
            {
                const int batch = (t % 2 == 0 || i + 3 > kPerThread) ? 1 : 3;
                ASSERT_TRUE(semaphore.Release(batch));
                i += batch;
            }
        });
        threads.emplace_back([&semaphore, &taken, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                if (t % 2 == 0)
                    semaphore.Wait();
                else
                    ASSERT_TRUE(semaphore.WaitFor(os::Semaphore::kInfinite - 1));
                taken.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(taken.load(), kThreads * kPerThread);
    EXPECT_FALSE(semaphore.TryWait());
}

// Two threads hand one count back and forth: each Release meets a thread that is asleep or about to
// look, so a missed wake-up would stop the ping-pong.
TEST_P(OsSemaphoreThreaded, APingPongNeverStalls)
{
    os::Semaphore ping(0, 1, GetParam());
    os::Semaphore pong(0, 1, GetParam());
    constexpr int kRounds = 50000;
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i)
        {
            ping.Wait();
            pong.Release(1);
        }
    });
    for (int i = 0; i < kRounds; ++i)
    {
        ping.Release(1);
        pong.Wait();
    }
    other.join();
    EXPECT_FALSE(ping.TryWait());
    EXPECT_FALSE(pong.TryWait());
}

// A waiter often destroys the semaphore as soon as it has taken its count ("done, you may go"): the
// Release that gave it must not touch the semaphore after handing the count over. A sanitizer build
// reports the access when it happens; every count must still arrive.
TEST_P(OsSemaphoreThreaded, AWaiterMayDestroyTheSemaphoreOnceItHasTheCount)
{
    constexpr int kRounds = 2000;
    std::atomic<os::Semaphore*> handed{nullptr};
    std::atomic<bool> stop{false};
    std::thread releaser([&] {
        while (!stop.load(std::memory_order_acquire))
        {
            os::Semaphore* semaphore = handed.exchange(nullptr, std::memory_order_acq_rel);
            if (semaphore)
                semaphore->Release(1);
        }
    });
    for (int i = 0; i < kRounds; ++i)
    {
        auto* semaphore = new os::Semaphore(0, 1, GetParam());
        handed.store(semaphore, std::memory_order_release);
        ASSERT_TRUE(semaphore->WaitFor(10000)) << i;
        delete semaphore;
    }
    stop.store(true, std::memory_order_release);
    releaser.join();
}

INSTANTIATE_TEST_SUITE_P(WaitStyles, OsSemaphoreThreaded,
                         ::testing::Values(os::Semaphore::WaitStyle::Pause, os::Semaphore::WaitStyle::PauseThenYield),
                         [](const ::testing::TestParamInfo<os::Semaphore::WaitStyle>& info) {
                             return info.param == os::Semaphore::WaitStyle::Pause ? "Pause" : "PauseThenYield";
                         });

} // namespace
