#include "core/memory/MainHeap.h"
#include "core/memory/ThreadTempAlloc.h"
#include "core/thread/SyncEvent.h"
#include "core/thread/Thread.h"
#include "core/thread/ThreadContext.h"
#include "core/thread/ThreadSlotKey.h"

#include "os/Clock.h"
#include "os/Sleep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>

namespace
{

// What the thread body saw of its own context.
struct Observation
{
    int32_t index = 99;
    std::string name;
    std::string platformName;
    bool isMain = true;
    bool hasFlag4 = false;
    uint64_t scratchSize = 0;
    bool scratchWorks = false;
    void* userData = nullptr;
};

void Observe(void* data)
{
    Observation* seen = static_cast<Observation*>(data);
    seen->userData = data;
    seen->index = GetThreadIndex();
    seen->name = GetThreadName();
    char platform[32] = {};
    pthread_getname_np(pthread_self(), platform, sizeof(platform));
    seen->platformName = platform;
    seen->isMain = IsMainThread();
    seen->hasFlag4 = TestCurrentThreadFlags(4);
    seen->scratchSize = GetThreadContext() != nullptr ? GetThreadContext()->scratch.size : 0;
    seen->scratchWorks = ThreadTempAlloc(64, 16) != nullptr;
}

Observation RunObserved(const ThreadParams& base)
{
    Observation seen;
    ThreadParams params = base;
    params.entry = &Observe;
    params.userData = &seen;
    Thread* thread = StartThread(params);
    EXPECT_NE(thread, nullptr);
    if (thread != nullptr)
    {
        thread->Join();
        delete thread;
    }
    return seen;
}

TEST(ThreadThreaded, ParamsDefaults)
{
    const ThreadParams params;
    EXPECT_TRUE(params.name.empty());
    EXPECT_EQ(params.entry, nullptr);
    EXPECT_EQ(params.userData, nullptr);
    EXPECT_EQ(params.index, -1);
    EXPECT_EQ(params.flags, 0u);
    EXPECT_EQ(params.threadClass, 0);
    EXPECT_EQ(params.stackSize, 8192);
    EXPECT_EQ(params.scratchSize, 8192);
    EXPECT_EQ(params.processor, -1);
}

TEST(ThreadThreaded, EngineThreadsSeeTheirIndexNameAndScratch)
{
    GetThreadContext();
    struct Case
    {
        const char* name;
        int32_t index;
        int32_t stack;
        int32_t scratch;
    };
    const Case cases[] = {
        {"RenderThread", 1, 65536, 131072},
        {"Audio Thread", -2, 131072, 8192},
        {"JobSched0a", -1, 262144, 405504},
    };
    for (const Case& c : cases)
    {
        ThreadParams params;
        params.name = String(c.name);
        params.index = c.index;
        params.flags = 4;
        params.stackSize = c.stack;
        params.scratchSize = c.scratch;
        const Observation seen = RunObserved(params);
        EXPECT_EQ(seen.index, c.index) << c.name;
        EXPECT_EQ(seen.name, c.name);
        EXPECT_EQ(seen.platformName, c.name);
        EXPECT_FALSE(seen.isMain);
        EXPECT_TRUE(seen.hasFlag4);
        EXPECT_EQ(seen.scratchSize, static_cast<uint64_t>(c.scratch));
        EXPECT_TRUE(seen.scratchWorks);
    }
}

// The starter makes the scratch buffer: the thread's context holds it as soon as StartThread returns,
// before the thread has run anything.
void WaitForRelease(void* data)
{
    std::atomic<bool>* release = static_cast<std::atomic<bool>*>(data);
    while (!release->load(std::memory_order_acquire))
        std::this_thread::yield();
}

TEST(ThreadThreaded, TheScratchIsMadeBeforeTheThreadRuns)
{
    std::atomic<bool> release{false};
    ThreadParams params;
    params.entry = &WaitForRelease;
    params.userData = &release;
    params.scratchSize = 405504;
    Thread* thread = StartThread(params);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(thread->GetContext().scratch.buffer, nullptr);
    EXPECT_EQ(thread->GetContext().scratch.size, 405504u);
    release.store(true, std::memory_order_release);
    thread->Join();
    EXPECT_EQ(thread->GetContext().scratch.buffer, nullptr); // released by the thread at its end
    delete thread;
}

TEST(ThreadThreaded, LongNamesAreCutForTheContextAndTheOperatingSystem)
{
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    ThreadParams params;
    params.name = String(forty.c_str());
    const Observation seen = RunObserved(params);
    EXPECT_EQ(seen.name, forty.substr(0, 31));
    EXPECT_EQ(seen.platformName, forty.substr(0, 15));
}

TEST(ThreadThreaded, EmptyNameAndNoScratch)
{
    ThreadParams params;
    params.scratchSize = 0;
    const Observation seen = RunObserved(params);
    EXPECT_EQ(seen.name, "");
    EXPECT_EQ(seen.index, -1);
    EXPECT_EQ(seen.scratchSize, 0u);
    EXPECT_FALSE(seen.scratchWorks);
}

TEST(ThreadThreaded, ParamsAreCopiedIntoTheThreadObject)
{
    ThreadParams params;
    params.name = String("Copied");
    params.threadClass = 2;
    params.processor = 5;
    params.entry = [](void*) {};
    Thread* thread = StartThread(params);
    ASSERT_NE(thread, nullptr);
    params.name = String("Changed");
    thread->Join();
    EXPECT_STREQ(thread->GetParams().name.c_str(), "Copied");
    EXPECT_EQ(thread->GetParams().threadClass, 2);
    EXPECT_EQ(thread->GetParams().processor, 5);
    EXPECT_STREQ(thread->GetContext().name, "Copied");
    delete thread;
}

// A slot destructor runs after the entry returns; it also tells the test that the thread is done.
struct EndOfThread
{
    static inline std::atomic<int> calls{0};
    static void Destroy(void* value)
    {
        ++calls;
        static_cast<SyncEvent*>(value)->Set();
    }
};
ThreadSlotKey gEndOfThreadKey(&EndOfThread::Destroy);

struct LateWork
{
    SyncEvent proceed;
    SyncEvent finished;
    std::string nameSeenLate;
};

void WaitThenUseContext(void* data)
{
    LateWork* work = static_cast<LateWork*>(data);
    gEndOfThreadKey.Set(&work->finished);
    work->proceed.Wait();
    // The Thread object is gone by now; the context must still be there.
    work->nameSeenLate = GetThreadName();
    ThreadTempAlloc(128, 8);
    std::memset(GetThreadContext()->values + 100, 0, 8 * sizeof(uintptr_t));
}

TEST(ThreadThreaded, DestroyingTheObjectBeforeTheThreadEndsKeepsItsContext)
{
    EndOfThread::calls = 0;
    LateWork work;
    work.nameSeenLate.reserve(64);
    ThreadParams params;
    params.name = String("Outlives");
    params.entry = &WaitThenUseContext;
    params.userData = &work;
    const uint64_t before = MainHeap::GetAllocatedBytes();
    Thread* thread = StartThread(params);
    ASSERT_NE(thread, nullptr);
    delete thread; // neither stops nor joins the thread
    work.proceed.Set();
    work.finished.Wait();
    EXPECT_EQ(work.nameSeenLate, "Outlives");
    EXPECT_EQ(EndOfThread::calls.load(), 1);

    // The detached thread cannot be joined: it has ended once it has given back its scratch buffer
    // and the shared context, which brings the heap total back to where it was.
    const uint64_t deadline = os::MonotonicMilliseconds() + 10000;
    while (MainHeap::GetAllocatedBytes() != before && os::MonotonicMilliseconds() < deadline)
        os::YieldThread();
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
}

TEST(ThreadThreaded, SlotDestructorsRunWhenTheEntryReturns)
{
    EndOfThread::calls = 0;
    SyncEvent finished;
    ThreadParams params;
    params.entry = [](void* data) { gEndOfThreadKey.Set(data); };
    params.userData = &finished;
    Thread* thread = StartThread(params);
    ASSERT_NE(thread, nullptr);
    thread->Join();
    EXPECT_TRUE(finished.IsSignaled());
    EXPECT_EQ(EndOfThread::calls.load(), 1);
    delete thread;
}

TEST(ThreadThreaded, StackSizesAreRaisedToThePlatformMinimumInWholePages)
{
    const size_t small = os::Thread::EffectiveStackSize(8192);
    EXPECT_GE(small, 8192u);
    EXPECT_EQ(os::Thread::EffectiveStackSize(0), small);
    const size_t large = os::Thread::EffectiveStackSize(4 * 1024 * 1024 + 1);
    EXPECT_GT(large, 4u * 1024 * 1024);
    EXPECT_EQ(large % 4096, 0u);
}

TEST(Sleep, SleepZeroReturns)
{
    os::SleepMilliseconds(0);
    SUCCEED();
}

} // namespace
