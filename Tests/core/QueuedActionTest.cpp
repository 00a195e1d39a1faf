#include "core/jobs/MTQACondition.h"
#include "core/jobs/MTQueuedAction.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "core/thread/EventPool.h"
#include "core/thread/SyncEvent.h"
#include "core/thread/ThreadContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// A condition the test switches.
class Switch : public MTQACondition
{
public:
    explicit Switch(bool value) : value(value) {}
    bool Test() override
    {
        ++tests;
        return value.load();
    }
    std::atomic<bool> value;
    std::atomic<int> tests{0};
};

struct Log
{
    std::mutex mutex;
    std::vector<int> order;
    void Add(int tag)
    {
        std::lock_guard<std::mutex> guard(mutex);
        order.push_back(tag);
    }
    std::vector<int> Get()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return order;
    }
};

class QueuedTagged : public MTQueuedAction
{
public:
    QueuedTagged(Log* log, int tag) : mLog(log), mTag(tag) {}
    void Execute() override
    {
        if (mLog != nullptr)
            mLog->Add(mTag);
        mResult = mTag * 10;
    }
    void* GetResult() override { return &mResult; }

private:
    Log* mLog;
    int mTag;
    int mResult = 0;
};

class QueuedActionThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterMainThread();
        ASSERT_TRUE(IsMainThread());
        ASSERT_TRUE(EventPool::Create());
        MTQueuedActionQueue::Initialize();
    }
    void TearDown() override { MTQueuedActionQueue::Shutdown(); }
};

TEST_F(QueuedActionThreadedTest, EmptyPumpDoesNothing)
{
    MTQueuedActionQueue* primary = MTQueuedActionQueue::GetPrimary();
    EXPECT_EQ(primary->GetPendingCount(), 0);
    MTQueuedActionQueue::RunPrimary(6);
    MTQueuedActionQueue::RunSecondary(6);
    EXPECT_FALSE(primary->ProcessOne());
}

// The static pumps look at their own queue's count: an action on another queue or on the other
// static queue leaves a pump idle, one posted from another thread between two pumps is run by the
// next, and actions a shutdown dropped are not looked for again.
TEST_F(QueuedActionThreadedTest, EachPumpRunsWhatItsOwnQueueHoldsOnce)
{
    Log log;
    MTQueuedActionQueue own(0);
    Ptr<MTQueuedAction> mine(new QueuedTagged(&log, 1));
    ASSERT_TRUE(own.Enqueue(mine));
    Ptr<MTQueuedAction> second(new QueuedTagged(&log, 2));
    ASSERT_TRUE(MTQueuedActionQueue::GetSecondary()->Enqueue(second));
    MTQueuedActionQueue::RunPrimary(6);
    EXPECT_TRUE(log.Get().empty());
    MTQueuedActionQueue::RunSecondary(6);
    EXPECT_EQ(log.Get(), (std::vector<int>{2}));
    Ptr<MTQueuedAction> posted(new QueuedTagged(&log, 3));
    std::thread poster([&] { MTQueuedActionQueue::GetPrimary()->Enqueue(posted); });
    poster.join();
    MTQueuedActionQueue::RunSecondary(6);
    EXPECT_EQ(log.Get(), (std::vector<int>{2}));
    MTQueuedActionQueue::RunPrimary(6);
    EXPECT_EQ(log.Get(), (std::vector<int>{2, 3}));
    own.Run(6);
    EXPECT_EQ(log.Get(), (std::vector<int>{2, 3, 1}));
    Ptr<MTQueuedAction> dropped(new QueuedTagged(&log, 4));
    ASSERT_TRUE(MTQueuedActionQueue::GetPrimary()->Enqueue(dropped));
    MTQueuedActionQueue::Shutdown();
    MTQueuedActionQueue::Initialize();
    EXPECT_EQ(MTQueuedActionQueue::GetPrimary()->GetPendingCount(), 0);
    MTQueuedActionQueue::RunPrimary(6);
    EXPECT_EQ(log.Get(), (std::vector<int>{2, 3, 1}));
    EXPECT_FALSE(dropped->IsDone());
}

TEST_F(QueuedActionThreadedTest, PrimaryQueueBlocksAtItsFirstActionThatIsNotReady)
{
    Log log;
    Ptr<Switch> gate(new Switch(false));
    Ptr<MTQueuedAction> a(new QueuedTagged(&log, 1));
    Ptr<MTQueuedAction> b(new QueuedTagged(&log, 2));
    a->SetCondition(gate);
    MTQueuedActionQueue* primary = MTQueuedActionQueue::GetPrimary();
    ASSERT_TRUE(primary->Enqueue(a));
    ASSERT_TRUE(primary->Enqueue(b));
    const int32_t idA = a->GetId();
    for (int pump = 1; pump <= 3; ++pump)
    {
        MTQueuedActionQueue::RunPrimary(6);
        EXPECT_EQ(gate->tests.load(), pump);
        EXPECT_TRUE(log.Get().empty());
        EXPECT_EQ(a->GetId(), idA); // put back at the front with its id
    }
    gate->value = true;
    MTQueuedActionQueue::RunPrimary(6);
    EXPECT_EQ(log.Get(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(a->IsDone());
    EXPECT_TRUE(b->IsDone());
}

TEST_F(QueuedActionThreadedTest, SecondaryQueueMovesAnActionThatIsNotReadyBehind)
{
    Log log;
    Ptr<Switch> gate(new Switch(false));
    Ptr<MTQueuedAction> a(new QueuedTagged(&log, 1));
    Ptr<MTQueuedAction> b(new QueuedTagged(&log, 2));
    a->SetCondition(gate);
    MTQueuedActionQueue* secondary = MTQueuedActionQueue::GetSecondary();
    secondary->Enqueue(a);
    secondary->Enqueue(b);
    const int32_t firstId = a->GetId();
    MTQueuedActionQueue::RunSecondary(6);
    EXPECT_TRUE(log.Get().empty());
    EXPECT_GT(a->GetId(), b->GetId()); // a new id, behind b
    EXPECT_NE(a->GetId(), firstId);
    MTQueuedActionQueue::RunSecondary(6);
    EXPECT_EQ(log.Get(), (std::vector<int>{2}));
    EXPECT_EQ(gate->tests.load(), 2);
    gate->value = true;
    MTQueuedActionQueue::RunSecondary(6);
    EXPECT_EQ(log.Get(), (std::vector<int>{2, 1}));
}

TEST_F(QueuedActionThreadedTest, PostOnMainThreadWithTrueConditionRunsAtOnce)
{
    Log log;
    Ptr<MTQueuedAction> now(new QueuedTagged(&log, 1));
    PostMTQueuedAction(now);
    EXPECT_TRUE(now->IsDone());
    EXPECT_EQ(now->GetId(), MTQueuedAction::kNoId);

    Ptr<Switch> gate(new Switch(false));
    Ptr<MTQueuedAction> later(new QueuedTagged(&log, 2));
    PostMTQueuedAction(later, gate);
    EXPECT_FALSE(later->IsDone());
    gate->value = true;
    MTQueuedActionQueue::RunSecondary(6);
    EXPECT_TRUE(later->IsDone());

    // Off the main thread even a true condition waits for a pump.
    Ptr<MTQueuedAction> offMain(new QueuedTagged(&log, 3));
    std::thread poster([&] { PostMTQueuedAction(offMain); });
    poster.join();
    EXPECT_FALSE(offMain->IsDone());
    MTQueuedActionQueue::RunSecondary(6);
    EXPECT_TRUE(offMain->IsDone());
    EXPECT_EQ(log.Get(), (std::vector<int>{1, 2, 3}));
}

TEST_F(QueuedActionThreadedTest, ConditionsCombine)
{
    Ptr<MTQACondition> t = MakeAlwaysTrueCondition();
    Ptr<MTQACondition> f = MakeNOTCondition(t);
    struct Case
    {
        Ptr<MTQACondition> condition;
        bool expected;
    };
    const Case cases[] = {
        {t, true},
        {f, false},
        {MakeANDCondition(t, t), true},
        {MakeANDCondition(t, f), false},
        {MakeORCondition(f, t), true},
        {MakeORCondition(f, f), false},
        {MakeNOTCondition(MakeANDCondition(t, f)), true},
        {MakeANDCondition(t, nullptr), false},
        {MakeTimerCondition(0.0f), true},
        {MakeTimerCondition(1.0e6f), false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].condition->Test(), cases[i].expected) << i;
}

TEST_F(QueuedActionThreadedTest, AndStopsAtFirstFalse)
{
    Ptr<Switch> first(new Switch(false));
    Ptr<Switch> second(new Switch(true));
    Ptr<MTQACondition> both = MakeANDCondition(first, second);
    EXPECT_FALSE(both->Test());
    EXPECT_EQ(second->tests.load(), 0);
}

TEST_F(QueuedActionThreadedTest, OnlyTheLast64CompletionsAreKept)
{
    MTQueuedActionQueue* primary = MTQueuedActionQueue::GetPrimary();
    std::vector<Ptr<MTQueuedAction>> actions;
    for (int i = 0; i < 65; ++i)
    {
        actions.push_back(Ptr<MTQueuedAction>(new QueuedTagged(nullptr, i)));
        primary->Enqueue(actions.back());
    }
    MTQueuedActionQueue::RunPrimary(100);
    void* result = nullptr;
    EXPECT_EQ(primary->FindCompleted(actions[0]->GetId(), &result), nullptr);
    EXPECT_EQ(result, nullptr);
    Ptr<MTQueuedAction> found = primary->FindCompleted(actions[1]->GetId(), &result);
    EXPECT_EQ(found.Get(), actions[1].Get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int*>(result), 10);
    found = primary->FindCompleted(actions[64]->GetId(), &result);
    EXPECT_EQ(found.Get(), actions[64].Get());
}

TEST_F(QueuedActionThreadedTest, EveryWaiterWakesWhenItsActionCompletes)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 50;
    std::atomic<int> completed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r)
            {
                Ptr<MTQueuedAction> action(new QueuedTagged(nullptr, t));
                QueueMainThreadAction(action);
                EXPECT_TRUE(action->IsDone());
                completed.fetch_add(1);
            }
        });
    }
    // The main thread pumps until every waiter has seen its own action done.
    while (completed.load() < kThreads * kRounds)
        MTQueuedActionQueue::RunPrimary(6);
    for (std::thread& thread : threads)
        thread.join();
}

TEST_F(QueuedActionThreadedTest, WaiterKeepsItsResultPastLaterCompletions)
{
    MTQueuedActionQueue* primary = MTQueuedActionQueue::GetPrimary();
    Ptr<MTQueuedAction> action(new QueuedTagged(nullptr, 7));
    SyncEvent lookUp(false);
    int32_t id = -1;
    int result = -1;
    bool foundById = true;
    std::thread waiter([&] {
        id = QueueMainThreadAction(action);
        lookUp.Wait();
        foundById = primary->FindCompleted(id, nullptr) != nullptr;
        if (action->IsDone())
            result = *static_cast<int*>(action->GetResult());
    });
    while (!action->IsDone())
        MTQueuedActionQueue::RunPrimary(6);
    std::vector<Ptr<MTQueuedAction>> later;
    for (int i = 0; i < 64; ++i)
    {
        later.push_back(Ptr<MTQueuedAction>(new EnsureSkip()));
        primary->Enqueue(later.back());
    }
    MTQueuedActionQueue::RunPrimary(64);
    lookUp.Set();
    waiter.join();
    EXPECT_FALSE(foundById); // the id record is gone...
    EXPECT_EQ(result, 70);   // ...but the waiter still has its own action's result
}

TEST_F(QueuedActionThreadedTest, ShutdownReleasesWaitersOfPendingActions)
{
    MTQueuedActionQueue* primary = MTQueuedActionQueue::GetPrimary();
    Ptr<MTQueuedAction> action(new QueuedTagged(nullptr, 1));
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        QueueMainThreadAction(action);
        returned = true;
    });
    while (primary->GetPendingCount() == 0)
        std::this_thread::yield();
    MTQueuedActionQueue::Shutdown();
    waiter.join();
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(action->IsDone()); // dropped, not run
    // After shutdown nothing is queued and nobody blocks.
    Ptr<MTQueuedAction> late(new QueuedTagged(nullptr, 2));
    std::thread lateWaiter([&] { QueueMainThreadAction(late); });
    lateWaiter.join();
    EXPECT_FALSE(late->IsDone());
    EXPECT_EQ(primary->GetPendingCount(), 0);
}

TEST_F(QueuedActionThreadedTest, RunQueuedActionsOffMainThreadWaitsForThePump)
{
    Log log;
    Ptr<MTQueuedAction> first(new QueuedTagged(&log, 1));
    MTQueuedActionQueue::GetPrimary()->Enqueue(first);
    std::atomic<bool> returned{false};
    std::thread other([&] {
        RunQueuedActions();
        returned = true;
    });
    while (!returned.load())
        RunQueuedActions(); // on the main thread: runs up to 64 actions
    other.join();
    EXPECT_TRUE(first->IsDone());
}

} // namespace
