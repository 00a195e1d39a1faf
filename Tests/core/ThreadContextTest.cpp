#include "core/memory/ThreadTempAlloc.h"
#include "core/thread/SyncEvent.h"
#include "core/thread/SyncSemaphore.h"
#include "core/thread/ThreadContext.h"
#include "core/thread/ThreadSlotKey.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Runs fn on a thread of the C++ library (one the engine did not start) and waits for it.
template <typename Fn>
void OnOutsideThread(Fn fn)
{
    std::thread outsider(fn);
    outsider.join();
}

TEST(ThreadContextThreaded, MainThreadIsRegisteredWithItsName)
{
    ASSERT_NE(GetThreadContext(), nullptr);
    EXPECT_TRUE(IsMainThread());
    EXPECT_EQ(GetThreadIndex(), 0);
    EXPECT_STREQ(GetThreadName(), "MainThread");
    EXPECT_TRUE(TestCurrentThreadFlags(kThreadFlag_MainThread));
    EXPECT_FALSE(TestCurrentThreadFlags(0x10));
}

TEST(ThreadContextThreaded, ThreadWithoutContextGetsNeutralAnswers)
{
    GetThreadContext();
    OnOutsideThread([] {
        EXPECT_EQ(GetThreadContext(), nullptr);
        EXPECT_FALSE(IsMainThread());
        EXPECT_EQ(GetThreadIndex(), -3);
        EXPECT_STREQ(GetThreadName(), "ExternalThread");
        EXPECT_FALSE(TestCurrentThreadFlags(0xFFFFFFFFu));
        AddHostAllocFailure(10);
        AddDeviceAllocFailure(10);
        EXPECT_EQ(TakeHostAllocFailures(), 0);
        EXPECT_EQ(TakeDeviceAllocFailures(), 0);
    });
}

TEST(ThreadContextThreaded, AllocationFailureCountersAreTakenAndCleared)
{
    GetThreadContext();
    OnOutsideThread([] {
        ASSERT_TRUE(AttachThreadContext());
        AddHostAllocFailure(0x7fffffff);
        AddHostAllocFailure(0x7fffffff);
        AddDeviceAllocFailure(0x7fffffff);
        AddDeviceAllocFailure(0x7fffffff);
        EXPECT_EQ(TakeHostAllocFailures(), -2); // low 32 bits of 0xFFFFFFFE
        EXPECT_EQ(TakeHostAllocFailures(), 0);
        EXPECT_EQ(TakeDeviceAllocFailures(), int64_t{0xFFFFFFFE});
        EXPECT_EQ(TakeDeviceAllocFailures(), 0);
        DetachThreadContext(GetThreadContext());
    });
}

TEST(ThreadContextThreaded, BorrowedContextStartsZeroedAndDetachClearsTheThreadsPointer)
{
    GetThreadContext();
    OnOutsideThread([] {
        EXPECT_TRUE(AttachThreadContext());
        ThreadContext* context = GetThreadContext();
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(GetThreadIndex(), 0);
        EXPECT_STREQ(GetThreadName(), "");
        EXPECT_EQ(context->scratch.buffer, nullptr);
        EXPECT_FALSE(IsMainThread());
        EXPECT_FALSE(AttachThreadContext()); // already has one

        DetachThreadContext(context);
        EXPECT_EQ(GetThreadContext(), nullptr);
        EXPECT_EQ(GetThreadIndex(), -3);
    });
}

TEST(ThreadContextThreaded, DetachFromAnotherThreadTakesTheContextAway)
{
    GetThreadContext();
    SyncEvent attached;
    SyncEvent detached;
    std::atomic<ThreadContext*> borrowed{nullptr};
    ThreadContext* afterwards = reinterpret_cast<ThreadContext*>(1);
    std::thread owner([&] {
        AttachThreadContext();
        borrowed = GetThreadContext();
        attached.Set();
        detached.Wait();
        afterwards = GetThreadContext();
    });
    attached.Wait();
    ASSERT_NE(borrowed.load(), nullptr);
    DetachThreadContext(borrowed.load());
    detached.Set();
    owner.join();
    EXPECT_EQ(afterwards, nullptr);
}

TEST(ThreadContextThreaded, ARecordReturnedAndLentToAnotherThreadReadsAsNoneForItsFormerOwner)
{
    GetThreadContext();
    SyncEvent attached;
    SyncEvent relent;
    std::atomic<ThreadContext*> first{nullptr};
    ThreadContext* formerOwnerAfterwards = reinterpret_cast<ThreadContext*>(1);
    std::thread formerOwner([&] {
        AttachThreadContext();
        first = GetThreadContext();
        GetThreadContext(); // looked up again, as every frame does
        attached.Set();
        relent.Wait();
        formerOwnerAfterwards = GetThreadContext();
    });
    attached.Wait();
    ASSERT_NE(first.load(), nullptr);
    DetachThreadContext(first.load());
    ThreadContext* second = nullptr;
    OnOutsideThread([&] {
        EXPECT_TRUE(AttachThreadContext());
        second = GetThreadContext();
        relent.Set();
        formerOwner.join();
        EXPECT_EQ(GetThreadContext(), second); // the new owner keeps it
        DetachThreadContext(second);
    });
    EXPECT_EQ(second, first.load()); // the last returned record is lent first
    EXPECT_EQ(formerOwnerAfterwards, nullptr);
}

TEST(ThreadContextThreaded, EachChangeOfAThreadsContextIsSeenByItsNextLook)
{
    GetThreadContext();
    OnOutsideThread([] {
        ThreadContext a;
        ThreadContext b;
        a.index = eThreadIndex_Render;
        b.index = eThreadIndex_Audio;
        ThreadContext* const steps[] = {&a, &a, &b, nullptr, &b};
        for (ThreadContext* step : steps)
        {
            ThreadContexts::SetCurrent(step);
            EXPECT_EQ(GetThreadContext(), step);
            EXPECT_EQ(GetThreadIndex(), step != nullptr ? step->index : eThreadIndex_NoContext);
        }
        ThreadContexts::SetCurrent(nullptr);
        EXPECT_EQ(GetThreadContext(), nullptr);
    });
}

TEST(ThreadContextThreaded, AThreadsContextEndsWithTheRegistrationItWasSetUnder)
{
    ThreadContext* main = GetThreadContext();
    const uint64_t scratchSize = main->scratch.size;
    SyncEvent set;
    SyncEvent reregistered;
    ThreadContext own;
    ThreadContext* before = nullptr;
    ThreadContext* after = reinterpret_cast<ThreadContext*>(1);
    std::thread worker([&] {
        ThreadContexts::SetCurrent(&own);
        before = GetThreadContext();
        set.Set();
        reregistered.Wait();
        after = GetThreadContext();
    });
    set.Wait();
    ThreadContexts::Shutdown();
    EXPECT_EQ(GetThreadContext(), main); // this thread registers again and is the main thread
    reregistered.Set();
    worker.join();
    EXPECT_EQ(before, &own);
    EXPECT_EQ(after, nullptr); // set under the earlier registration: gone with it
    EXPECT_TRUE(IsMainThread());
    ThreadTempCreate(static_cast<int64_t>(scratchSize));
    EXPECT_EQ(GetThreadContext()->scratch.size, scratchSize);
}

TEST(ThreadContextThreaded, DetachIgnoresWhatIsNotALiveBorrowedRecord)
{
    ThreadContext* main = GetThreadContext();
    ThreadContext local;
    DetachThreadContext(nullptr);
    DetachThreadContext(&local);
    DetachThreadContext(main);
    EXPECT_EQ(GetThreadContext(), main);
    EXPECT_STREQ(GetThreadName(), "MainThread");
}

// Holds borrowed contexts on outside threads until released.
class Borrowers
{
public:
    ~Borrowers() { ReleaseAll(); }

    // Starts a thread that attaches and keeps its context; returns what it got.
    ThreadContext* Borrow(bool* attachResult = nullptr)
    {
        auto slot = std::make_unique<Slot>();
        Slot* s = slot.get();
        s->thread = std::thread([s] {
            s->attached = AttachThreadContext();
            s->context = GetThreadContext();
            s->ready.Set();
            s->finish.Wait();
            if (s->attached)
                DetachThreadContext(GetThreadContext());
        });
        s->ready.Wait();
        if (attachResult != nullptr)
            *attachResult = s->attached;
        ThreadContext* context = s->context;
        mSlots.push_back(std::move(slot));
        return context;
    }

    void ReleaseAll()
    {
        for (auto& slot : mSlots)
            slot->finish.Set();
        for (auto& slot : mSlots)
            slot->thread.join();
        mSlots.clear();
    }

private:
    struct Slot
    {
        std::thread thread;
        SyncEvent ready;
        SyncEvent finish;
        bool attached = false;
        ThreadContext* context = nullptr;
    };
    std::vector<std::unique_ptr<Slot>> mSlots;
};

TEST(ThreadContextThreaded, ThirtyThirdBorrowFailsAndTheLastReleasedRecordIsReusedFirst)
{
    GetThreadContext();
    Borrowers borrowers;
    std::vector<ThreadContext*> contexts;
    for (int i = 0; i < ThreadContexts::kBorrowRecordCount; ++i)
    {
        bool attached = false;
        contexts.push_back(borrowers.Borrow(&attached));
        ASSERT_TRUE(attached) << i;
        ASSERT_NE(contexts.back(), nullptr);
    }
    bool attached = true;
    EXPECT_EQ(borrowers.Borrow(&attached), nullptr);
    EXPECT_FALSE(attached); // no record: reported as a failure, the thread stays without a context

    DetachThreadContext(contexts[7]);
    EXPECT_EQ(borrowers.Borrow(&attached), contexts[7]);
    EXPECT_TRUE(attached);
}

TEST(ThreadContextThreaded, SlotDestructorsRunOnDetachOnlyForSlotsThatHaveOne)
{
    static std::vector<void*> destroyed;
    static ThreadSlotKey key([](void* value) { destroyed.push_back(value); });
    destroyed.clear();
    GetThreadContext();
    int payload = 0;
    OnOutsideThread([&] {
        EXPECT_EQ(key.Get(), nullptr); // no context yet
        key.Set(&payload);             // ignored without a context
        ASSERT_TRUE(AttachThreadContext());
        EXPECT_EQ(key.Get(), nullptr);
        key.Set(&payload);
        EXPECT_EQ(key.Get(), &payload);
        GetThreadContext()->values[ThreadContext::kValueSlotCount - 1] = 1234; // slot without destructor
        DetachThreadContext(GetThreadContext());
    });
    EXPECT_EQ(destroyed, (std::vector<void*>{&payload}));
}

TEST(ThreadContextThreaded, RunSlotDestructorsEmptiesOnlyDestructedSlots)
{
    static int calls = 0;
    static ThreadSlotKey key([](void*) { ++calls; });
    calls = 0;
    ThreadContext context;
    int value = 0;
    context.values[key.GetIndex()] = reinterpret_cast<uintptr_t>(&value);
    context.values[ThreadContext::kValueSlotCount - 2] = 77;
    ThreadContexts::RunSlotDestructors(context);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(context.values[key.GetIndex()], 0u);
    EXPECT_EQ(context.values[ThreadContext::kValueSlotCount - 2], 77u);
}

TEST(ThreadContextThreaded, NameKeepsAtMost31Characters)
{
    ThreadContext context;
    const char* forty = "0123456789012345678901234567890123456789";
    ThreadContexts::SetName(context, forty);
    EXPECT_EQ(std::strlen(context.name), 31u);
    EXPECT_EQ(std::strncmp(context.name, forty, 31), 0);
    ThreadContexts::SetName(context, "");
    EXPECT_STREQ(context.name, "");
    ThreadContexts::SetName(context, nullptr);
    EXPECT_STREQ(context.name, "");
}

TEST(ThreadContextThreaded, ShutdownUnregistersAndTheFirstThreadToAskBecomesMain)
{
    ThreadContext* main = GetThreadContext();
    const uint64_t scratchSize = main->scratch.size;
    ThreadContexts::Shutdown();

    bool outsiderIsMain = false;
    const char* outsiderName = nullptr;
    OnOutsideThread([&] {
        outsiderIsMain = IsMainThread();
        outsiderName = GetThreadName();
        ThreadContexts::Shutdown();
    });
    EXPECT_TRUE(outsiderIsMain);
    EXPECT_STREQ(outsiderName, "MainThread");

    // Register this thread again and give it back the scratch buffer it had.
    EXPECT_TRUE(IsMainThread());
    EXPECT_EQ(GetThreadContext(), main);
    EXPECT_EQ(main->scratch.buffer, nullptr);
    ThreadTempCreate(static_cast<int64_t>(scratchSize));
    EXPECT_EQ(GetThreadContext()->scratch.size, scratchSize);
}

} // namespace
