#include "os/Clock.h"
#include "os/PrivateHeap.h"
#include "os/Sleep.h"
#include "os/SystemInfo.h"
#include "os/Thread.h"
#include "os/TlsSlot.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace
{

TEST(OsClock, IsMonotonicInNanoseconds)
{
    EXPECT_EQ(os::MonotonicFrequency(), 1000000000u);
    uint64_t previous = os::MonotonicTicks();
    for (int i = 0; i < 1000; ++i)
    {
        const uint64_t now = os::MonotonicTicks();
        ASSERT_GE(now, previous);
        previous = now;
    }
    EXPECT_LE(os::MonotonicMilliseconds(), os::MonotonicTicks() / 1000000u);
}

TEST(OsSystemInfo, ReportsTheMachine)
{
    EXPECT_GE(os::GetLogicalProcessorCount(), 1);
    const size_t page = os::GetPageSize();
    EXPECT_GE(page, 4096u);
    EXPECT_EQ(page & (page - 1), 0u);

    os::MemoryStatus status;
    ASSERT_TRUE(os::QueryMemoryStatus(status));
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    EXPECT_GT(status.totalVirtual, 0u);

    char name[1024];
    EXPECT_TRUE(os::GetComputerName(name, sizeof(name)));
    EXPECT_GT(std::strlen(name), 0u);
    char tiny[3];
    os::GetComputerName(tiny, sizeof(tiny));
    EXPECT_LE(std::strlen(tiny), 2u);
    EXPECT_FALSE(os::GetComputerName(nullptr, 10));
}

TEST(OsPrivateHeap, InjectedFailuresAreCountedDown)
{
    os::PrivateHeapInjectFailures(2);
    EXPECT_EQ(os::PrivateHeapAlloc(16), nullptr);
    EXPECT_EQ(os::PrivateHeapAlloc(16), nullptr);
    unsigned char* block = static_cast<unsigned char*>(os::PrivateHeapAlloc(16));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x33, 16);

    os::PrivateHeapInjectFailures(1);
    EXPECT_EQ(os::PrivateHeapRealloc(block, 64), nullptr);
    EXPECT_EQ(block[15], 0x33); // the old block is still valid
    unsigned char* grown = static_cast<unsigned char*>(os::PrivateHeapRealloc(block, 64));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 16, 0u);
    EXPECT_EQ(grown[0], 0x33);
    os::PrivateHeapFree(grown);
    os::PrivateHeapInjectFailures(0);
}

// The child of a fork made while another thread holds the heap lock can still allocate: without the
// fork handlers it would wait for ever on a lock no thread of its own holds (the alarm ends it).
TEST(OsPrivateHeap, AChildForkedWhileAnotherThreadHoldsTheLockCanAllocate)
{
    std::atomic<bool> held{false};
    std::thread holder([&] {
        os::PrivateHeapLock();
        held.store(true);
        os::SleepMilliseconds(50);
        os::PrivateHeapUnlock();
    });
    while (!held.load())
        std::this_thread::yield();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        alarm(10);
        os::PrivateHeapLock();
        void* block = os::PrivateHeapAlloc(64);
        os::PrivateHeapFree(block);
        os::PrivateHeapUnlock();
        _exit(block != nullptr ? 0 : 1);
    }
    holder.join();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

TEST(OsTls, ValuesArePerThread)
{
    os::TlsSlot slot;
    EXPECT_EQ(slot.Get(), nullptr);
    EXPECT_FALSE(slot.Set(&slot)); // not allocated
    ASSERT_TRUE(slot.Allocate());
    int mine = 0;
    EXPECT_TRUE(slot.Set(&mine));
    void* seenElsewhere = &mine;
    os::Thread other;
    struct Args
    {
        os::TlsSlot* slot;
        void** seen;
    } args{&slot, &seenElsewhere};
    ASSERT_TRUE(other.CreateSuspended(
        [](void* a) {
            Args* args = static_cast<Args*>(a);
            *args->seen = args->slot->Get();
        },
        &args, 0));
    other.Resume();
    EXPECT_TRUE(other.Join());
    EXPECT_EQ(seenElsewhere, nullptr);
    EXPECT_EQ(slot.Get(), &mine);
    slot.Free();
    EXPECT_EQ(slot.Get(), nullptr);
}

struct Counter
{
    std::atomic<int> runs{0};
    char name[32] = {};
};

void CountRun(void* data)
{
    Counter* counter = static_cast<Counter*>(data);
    pthread_getname_np(pthread_self(), counter->name, sizeof(counter->name));
    ++counter->runs;
}

TEST(OsThread, StartsSuspendedAndRunsOnceResumed)
{
    Counter counter;
    os::Thread thread;
    ASSERT_TRUE(thread.CreateSuspended(&CountRun, &counter, 65536));
    EXPECT_TRUE(thread.IsValid());
    EXPECT_FALSE(thread.CreateSuspended(&CountRun, &counter, 65536)); // already holds a thread
    EXPECT_FALSE(thread.Join());                                      // a suspended thread cannot be joined
    EXPECT_EQ(counter.runs.load(), 0);
    EXPECT_TRUE(thread.SetName("a-very-long-thread-name"));
    thread.Resume();
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(counter.runs.load(), 1);
    EXPECT_EQ(std::string(counter.name), std::string("a-very-long-thread-name").substr(0, 15));
    EXPECT_FALSE(thread.Join()); // joined already
}

void RecordPolicy(void* policy)
{
    static_cast<std::atomic<int>*>(policy)->store(sched_getscheduler(0));
}

TEST(OsThread, AnIdleThreadRunsUnderTheIdlePolicy)
{
    const struct
    {
        os::Thread::Policy policy;
        int expected;
    } cases[] = {{os::Thread::Policy::Idle, SCHED_IDLE}, {os::Thread::Policy::Normal, sched_getscheduler(0)}};
    for (const auto& c : cases)
    {
        std::atomic<int> policy{-1};
        os::Thread thread;
        ASSERT_TRUE(thread.CreateSuspended(&RecordPolicy, &policy, 0, c.policy));
        thread.Resume();
        ASSERT_TRUE(thread.Join());
        EXPECT_EQ(policy.load(), c.expected);
    }
    // The creator's own policy is untouched.
    EXPECT_NE(sched_getscheduler(0), SCHED_IDLE);
}

TEST(OsThread, DestroyingASuspendedThreadNeverRunsIt)
{
    static Counter counter;
    counter.runs = 0;
    {
        os::Thread thread;
        ASSERT_TRUE(thread.CreateSuspended(&CountRun, &counter, 0));
    }
    // The thread is let go without running; a later thread that does run proves the process is sound.
    Counter other;
    os::Thread runner;
    ASSERT_TRUE(runner.CreateSuspended(&CountRun, &other, 0));
    runner.Resume();
    runner.Join();
    EXPECT_EQ(other.runs.load(), 1);
    EXPECT_EQ(counter.runs.load(), 0);
}

TEST(OsSleep, ShortSleepsReturn)
{
    const uint64_t start = os::MonotonicTicks();
    os::SleepMilliseconds(1);
    EXPECT_GE(os::MonotonicTicks() - start, 1000000u);
    os::SleepMilliseconds(0);
    os::YieldThread();
    os::CpuPause();
}

TEST(OsSleep, MicrosecondSleepsLastAtLeastTheirInterval)
{
    // Values on both sides of a whole second, where the interval splits into seconds and the rest.
    for (uint32_t us : {1u, 50u, 999999u, 1000001u})
    {
        const uint64_t start = os::MonotonicTicks();
        os::SleepMicroseconds(us);
        EXPECT_GE(os::MonotonicTicks() - start, uint64_t(us) * os::MonotonicFrequency() / 1000000u) << us;
    }
    const uint64_t start = os::MonotonicTicks();
    os::SleepMicroseconds(0);
    EXPECT_LT(os::MonotonicTicks() - start, os::MonotonicFrequency()); // returns without sleeping
}

} // namespace
