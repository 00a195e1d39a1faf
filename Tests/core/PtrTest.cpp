#include "core/object/Ptr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Uncounted type whose hook records every call, so the order of the hook calls can be checked.
struct Recorded
{
    explicit Recorded(char name) : name(name) {}
    char name;
};

std::string gHookLog;

void PtrModifyRefCount(Recorded* object, int delta)
{
    gHookLog += object->name;
    gHookLog += delta > 0 ? '+' : '-';
}

// Counted type: atomic count, deleted when the count reaches 0. Its destructor records whether the
// holder it was watched through was already cleared.
struct Counted
{
    virtual ~Counted()
    {
        ++destroyed;
        if (watchedHolder)
            holderWasNullAtDestruction = watchedHolder->Get() == nullptr;
    }

    std::atomic<int32_t> refCount{0};
    static inline int destroyed = 0;
    static inline const Ptr<Counted>* watchedHolder = nullptr;
    static inline bool holderWasNullAtDestruction = false;
};

void PtrModifyRefCount(Counted* object, int delta)
{
    if (object->refCount.fetch_add(delta, std::memory_order_acq_rel) + delta == 0)
        delete object;
}

struct DerivedCounted : Counted
{
};

class PtrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gHookLog.clear();
        Counted::destroyed = 0;
        Counted::watchedHolder = nullptr;
        Counted::holderWasNullAtDestruction = false;
    }
};

TEST_F(PtrTest, DefaultAndNullHoldNothingAndCallNoHook)
{
    Ptr<Recorded> a;
    Ptr<Recorded> b(nullptr);
    Ptr<Recorded> c(static_cast<Recorded*>(nullptr));
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_FALSE(b);
    c = nullptr;
    c.Reset();
    EXPECT_EQ(gHookLog, "");
}

TEST_F(PtrTest, ConstructionAndCopyTakeAReference)
{
    Recorded x('x');
    {
        Ptr<Recorded> a(&x);
        Ptr<Recorded> b(a);
        EXPECT_EQ(b.Get(), &x);
        EXPECT_EQ(gHookLog, "x+x+");
    }
    EXPECT_EQ(gHookLog, "x+x+x-x-");
}

TEST_F(PtrTest, AssignmentRaisesTheNewTargetBeforeDroppingTheOld)
{
    Recorded x('x'), y('y');
    Ptr<Recorded> a(&x);
    gHookLog.clear();
    a = &y;
    EXPECT_EQ(gHookLog, "y+x-");
    EXPECT_EQ(a.Get(), &y);

    gHookLog.clear();
    Ptr<Recorded> b(&x);
    a = b;
    EXPECT_EQ(gHookLog, "x+x+y-");
}

TEST_F(PtrTest, DetachGivesThePointerWithoutTheHook)
{
    Recorded x('x');
    Ptr<Recorded> a(&x);
    gHookLog.clear();
    EXPECT_EQ(a.Detach(), &x);
    EXPECT_EQ(a.Get(), nullptr);
    a.Reset();
    EXPECT_EQ(gHookLog, "");
}

TEST_F(PtrTest, MoveHandsTheReferenceOver)
{
    Recorded x('x'), y('y');
    Ptr<Recorded> a(&x);
    Ptr<Recorded> b(std::move(a));
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.Get(), &x);
    Ptr<Recorded> c(&y);
    gHookLog.clear();
    c = std::move(b);
    EXPECT_EQ(gHookLog, "y-");
    EXPECT_EQ(c.Get(), &x);
    EXPECT_EQ(b.Get(), nullptr);
}

TEST_F(PtrTest, ReleasingTheLastReferenceDeletesWithTheHolderAlreadyCleared)
{
    Ptr<Counted> holder(new Counted);
    Counted::watchedHolder = &holder;
    holder.Reset();
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_TRUE(Counted::holderWasNullAtDestruction);
}

TEST_F(PtrTest, AssigningTheLastReferenceAwayDeletesTheOldTarget)
{
    Ptr<Counted> holder(new Counted);
    Counted::watchedHolder = &holder;
    Counted* next = new Counted;
    holder = next;
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_FALSE(Counted::holderWasNullAtDestruction); // the holder already points at `next`
    EXPECT_EQ(holder.Get(), next);
    Counted::watchedHolder = nullptr;
}

TEST_F(PtrTest, SelfAssignmentKeepsTheObjectAlive)
{
    Ptr<Counted> holder(new Counted);
    Ptr<Counted>& alias = holder;
    holder = alias;
    EXPECT_EQ(Counted::destroyed, 0);
    EXPECT_EQ(holder->refCount.load(), 1);
    holder = std::move(alias);
    EXPECT_EQ(Counted::destroyed, 0);
    EXPECT_EQ(holder->refCount.load(), 1);
}

TEST_F(PtrTest, DerivedHolderConvertsToBaseHolder)
{
    Ptr<DerivedCounted> derived(new DerivedCounted);
    Ptr<Counted> base(derived);
    EXPECT_EQ(base->refCount.load(), 2);
    derived.Reset();
    EXPECT_EQ(Counted::destroyed, 0);
    base = nullptr;
    EXPECT_EQ(Counted::destroyed, 1);
}

TEST_F(PtrTest, OrdersByAddress)
{
    Recorded pair[2] = {Recorded('a'), Recorded('b')};
    Ptr<Recorded> first(&pair[0]), second(&pair[1]);
    EXPECT_TRUE(first < second);
    EXPECT_FALSE(second < first);
    EXPECT_TRUE(first == &pair[0]);
}

TEST_F(PtrTest, CountedReferencesSurviveConcurrentHolders)
{
    Ptr<Counted> shared(new Counted);
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < kRounds; ++i)
            {
                Ptr<Counted> local(shared);
                Ptr<Counted> other;
                other = local;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared->refCount.load(), 1);
    EXPECT_EQ(Counted::destroyed, 0);
    shared.Reset();
    EXPECT_EQ(Counted::destroyed, 1);
}

} // namespace
