#include "core/thread/ScopedLock.h"
#include "core/thread/SyncEvent.h"
#include "core/thread/SyncSemaphore.h"
#include "os/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

TEST(SyncEventThreaded, InitialStateAndManualReset)
{
    for (bool initial : {false, true})
    {
        SyncEvent event(initial);
        EXPECT_EQ(event.IsSignaled(), initial);
        EXPECT_EQ(event.WaitFor(0), initial);
        event.Set();
        EXPECT_TRUE(event.IsSignaled());
        EXPECT_TRUE(event.WaitFor(0)); // manual reset: a wait does not clear it
        EXPECT_TRUE(event.IsSignaled());
        event.Reset();
        EXPECT_FALSE(event.IsSignaled());
        EXPECT_FALSE(event.WaitFor(1));
    }
}

TEST(SyncEventThreaded, ReleasesEveryWaiter)
{
    SyncEvent go;
    SyncSemaphore arrived(0);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
    {
        waiters.emplace_back([&] {
            arrived.Release(1);
            go.Wait();
            ++woken;
        });
    }
    for (int i = 0; i < 4; ++i)
        arrived.Wait();
    go.Set();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), 4);
}

// A waiter that sees the event set may destroy it at once (a worker's handler deleted by the
// thread that polled it), whether it blocked in a wait or polled: the setter is done with it by then.
TEST(SyncEventThreaded, AWaiterMayDestroyTheEventAsSoonAsItSeesItSet)
{
    constexpr int kRounds = 400;
    std::atomic<SyncEvent*> handedOver{nullptr};
    std::thread setter([&] {
        for (int i = 0; i < kRounds; ++i)
        {
            SyncEvent* event = nullptr;
            while ((event = handedOver.exchange(nullptr)) == nullptr)
                std::this_thread::yield();
            event->Set();
        }
    });
    for (int i = 0; i < kRounds; ++i)
    {
        SyncEvent* event = new SyncEvent;
        handedOver.store(event);
        if (i % 2 == 0)
            event->Wait();
        else
            while (!event->IsSignaled())
                std::this_thread::yield();
        EXPECT_TRUE(event->IsSignaled());
        delete event;
    }
    setter.join();
}

TEST(SyncSemaphoreThreaded, CountsTakeAndRelease)
{
    SyncSemaphore semaphore(2);
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_FALSE(semaphore.TryWait());
    EXPECT_FALSE(semaphore.WaitFor(0));
    EXPECT_FALSE(semaphore.WaitForWithMessages(1));

    EXPECT_TRUE(semaphore.Release(3));
    EXPECT_TRUE(semaphore.WaitFor(0));
    EXPECT_TRUE(semaphore.WaitForWithMessages(0));
    semaphore.Wait();
    EXPECT_FALSE(semaphore.TryWait());

    EXPECT_FALSE(semaphore.Release(0));
    EXPECT_FALSE(semaphore.Release(-1));
    EXPECT_TRUE(semaphore.Release(SyncSemaphore::kMaximumCount));
    EXPECT_FALSE(semaphore.Release(1)); // past the maximum: refused, count unchanged
    EXPECT_TRUE(semaphore.TryWait());
}

TEST(SyncSemaphoreThreaded, WakesAWaitingThread)
{
    SyncSemaphore semaphore(0);
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        semaphore.Wait();
        taken = true;
    });
    semaphore.Release(1);
    waiter.join();
    EXPECT_TRUE(taken.load());
    EXPECT_FALSE(semaphore.TryWait());
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    CriticalSection lock;
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter()); // same thread enters again

    auto otherThreadCanEnter = [&] {
        bool entered = false;
        std::thread other([&] {
            entered = lock.TryEnter();
            if (entered)
                lock.Leave();
        });
        other.join();
        return entered;
    };
    EXPECT_FALSE(otherThreadCanEnter());
    lock.Leave();
    EXPECT_FALSE(otherThreadCanEnter()); // still held once
    lock.Leave();
    EXPECT_TRUE(otherThreadCanEnter());
}

TEST(CriticalSection, GuardsASharedCounter)
{
    CriticalSection lock(4000);
    int64_t counter = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
    {
        workers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                lock.Enter();
                ScopedLock guard(&lock);
                ++counter;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(counter, 80000);
}

// Without spinning every thread that finds the lock held goes to sleep on it at once, so the
// counter is right only when each Leave wakes a sleeper and no two threads hold the lock together.
TEST(CriticalSection, ThreadsThatSleepOnTheLockAreWokenAndExcluded)
{
    CriticalSection lock(0);
    int64_t counter = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
    {
        workers.emplace_back([&] {
            for (int i = 0; i < 5000; ++i)
            {
                lock.Enter();
                lock.Enter(); // recursion on the way in does not leave the lock on the way out
                const int64_t seen = counter;
                std::this_thread::yield();
                counter = seen + 1;
                lock.Leave();
                lock.Leave();
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(counter, 20000);
    EXPECT_TRUE(lock.TryEnter()) << "free after the last Leave";
    lock.Leave();
}

TEST(CriticalSection, DeleteAndInitializeAgain)
{
    CriticalSection lock;
    EXPECT_TRUE(lock.IsInitialized());
    lock.Delete();
    EXPECT_FALSE(lock.IsInitialized());
    lock.Enter(); // deleted: does nothing
    lock.Leave();
    EXPECT_FALSE(lock.TryEnter());
    lock.Delete();
    lock.Initialize();
    EXPECT_TRUE(lock.TryEnter());
    lock.Leave();
}

TEST(ScopedLock, LeavesTheEnteredLockAtScopeEnd)
{
    CriticalSection lock;
    lock.Enter();
    {
        ScopedLock guard(&lock);
    }
    bool entered = false;
    std::thread other([&] {
        entered = lock.TryEnter();
        if (entered)
            lock.Leave();
    });
    other.join();
    EXPECT_TRUE(entered);
    ScopedLock nothing(nullptr); // harmless
}

} // namespace
