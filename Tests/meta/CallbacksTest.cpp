#include "core/object/Callbacks.h"
#include "core/object/FunctionBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

// A delegate kind of the test: it logs its name when called, runs an optional action, belongs to a
// given object and records its destruction. Equal when the names are equal.
class Probe final : public FunctionBase
{
public:
    Probe(std::string* log, char name, void* owner = nullptr, std::function<void()> action = {})
        : mLog(log), mName(name), mOwner(owner), mAction(std::move(action))
    {
    }
    ~Probe() override
    {
        if (mLog)
            *mLog += std::string("~") + mName;
    }

    bool Equals(const FunctionBase* other) const override
    {
        const Probe* probe = dynamic_cast<const Probe*>(other);
        return probe && probe->mName == mName;
    }
    void* GetObject() const override { return mOwner; }
    void Call(const void*) override {}
    void Call(const void* arg, MetaClassDescription* description) override
    {
        lastArg = arg;
        lastDescription = description;
        if (mLog)
            *mLog += mName;
        if (mAction)
            mAction();
    }

    std::string* mLog;
    char mName;
    void* mOwner;
    std::function<void()> mAction;
    const void* lastArg = nullptr;
    MetaClassDescription* lastDescription = nullptr;
};

// Pattern with the given name, not in any ring; it never logs.
Probe Pattern(char name)
{
    return Probe(nullptr, name);
}

class CallbacksTest : public ::testing::Test
{
protected:
    Probe* Add(char name, void* owner = nullptr, std::function<void()> action = {})
    {
        Probe* probe = new Probe(&log, name, owner, std::move(action));
        EXPECT_TRUE(ring.AddCallback(probe));
        return probe;
    }

    // Calls the ring and answers what was called; the destruction marks are left out.
    std::string CallLog(int* count = nullptr)
    {
        log.clear();
        int called = ring.Call(nullptr, nullptr);
        if (count)
            *count = called;
        std::string calls;
        for (size_t i = 0; i < log.size(); ++i)
        {
            if (log[i] == '~')
                ++i;
            else
                calls += log[i];
        }
        return calls;
    }

    std::string log;
    Callbacks ring;
};

TEST_F(CallbacksTest, EmptyRingCallsNothing)
{
    int count = -1;
    EXPECT_EQ(CallLog(&count), "");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_TRUE(ring.IsEmpty());
    Probe pattern = Pattern('a');
    EXPECT_FALSE(ring.RemoveCallback(&pattern));
    EXPECT_FALSE(ring.Contains(&pattern));
    EXPECT_EQ(ring.RemoveCallbacksOfObject(nullptr), 0);
}

TEST_F(CallbacksTest, CallsInOrderOfAdding)
{
    Add('a');
    Add('b');
    Add('c');
    int count = 0;
    EXPECT_EQ(CallLog(&count), "abc");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ring.Count(), 3);
}

TEST_F(CallbacksTest, PassesTheArgumentAndItsDescription)
{
    Probe* probe = Add('a');
    int value = 7;
    MetaClassDescription* description = GetMetaClassDescription<int>();
    EXPECT_EQ(ring.Call(&value, description), 1);
    EXPECT_EQ(probe->lastArg, &value);
    EXPECT_EQ(probe->lastDescription, description);
}

TEST_F(CallbacksTest, RejectsNullAndDelegatesAlreadyInARing)
{
    EXPECT_FALSE(ring.AddCallback(nullptr));
    Probe* single = Add('a');
    EXPECT_FALSE(ring.AddCallback(single)); // links to itself
    Probe* second = Add('b');
    EXPECT_FALSE(ring.AddCallback(second));
    Callbacks other;
    EXPECT_FALSE(other.AddCallback(single));
    EXPECT_EQ(ring.Count(), 2);
    EXPECT_EQ(other.Count(), 0);
    EXPECT_EQ(CallLog(), "ab");
}

TEST_F(CallbacksTest, RemoveCallbackTakesTheOldestMatchOnly)
{
    Add('a');
    Add('x');
    Add('b');
    Add('x');
    Probe pattern = Pattern('x');
    log.clear();
    EXPECT_TRUE(ring.RemoveCallback(&pattern));
    EXPECT_EQ(log, "~x");
    EXPECT_EQ(CallLog(), "abx");
    EXPECT_TRUE(ring.Contains(&pattern));
    EXPECT_TRUE(ring.RemoveCallback(&pattern));
    EXPECT_FALSE(ring.RemoveCallback(&pattern));
    EXPECT_FALSE(ring.Contains(&pattern));
    EXPECT_EQ(CallLog(), "ab");
    EXPECT_EQ(pattern.mpNext, nullptr);
}

TEST_F(CallbacksTest, RemoveCallbackOfEachPosition)
{
    struct Case
    {
        char removed;
        const char* left;
    };
    const Case cases[] = {{'a', "bc"}, {'b', "ac"}, {'c', "ab"}};
    for (const Case& test : cases)
    {
        std::string localLog; // outlives the ring, whose delegates log their destruction
        Callbacks local;
        for (char name : std::string("abc"))
            local.AddCallback(new Probe(&localLog, name));
        Probe pattern = Pattern(test.removed);
        EXPECT_TRUE(local.RemoveCallback(&pattern));
        localLog.clear();
        EXPECT_EQ(local.Call(nullptr, nullptr), 2);
        EXPECT_EQ(localLog, test.left) << test.removed;
        // The ring still appends after its true tail.
        local.AddCallback(new Probe(&localLog, 'd'));
        localLog.clear();
        local.Call(nullptr, nullptr);
        EXPECT_EQ(localLog, std::string(test.left) + "d") << test.removed;
    }
}

TEST_F(CallbacksTest, RemovingTheOnlyDelegateEmptiesTheRing)
{
    Add('a');
    Probe pattern = Pattern('a');
    EXPECT_TRUE(ring.RemoveCallback(&pattern));
    EXPECT_TRUE(ring.IsEmpty());
    EXPECT_EQ(CallLog(), "");
    Add('b');
    EXPECT_EQ(CallLog(), "b");
}

TEST_F(CallbacksTest, RemoveCallbacksOfObjectLeavesTheMiddleAsFirstAndTail)
{
    int owner = 0, other = 0;
    Add('a', &owner);
    Add('b', &other);
    Add('c', &owner);
    log.clear();
    EXPECT_EQ(ring.RemoveCallbacksOfObject(&owner), 2);
    EXPECT_NE(log.find("~a"), std::string::npos);
    EXPECT_NE(log.find("~c"), std::string::npos);
    EXPECT_EQ(ring.Count(), 1);
    EXPECT_EQ(CallLog(), "b");
    Add('d');
    EXPECT_EQ(CallLog(), "bd"); // b was both first and tail
}

TEST_F(CallbacksTest, RemoveCallbacksOfObjectCases)
{
    struct Case
    {
        const char* owners; // '1' belongs to the object, '0' does not
        int removed;
        const char* left;
    };
    const Case cases[] = {
        {"1", 1, ""},   {"0", 0, "a"},     {"11", 2, ""},     {"10", 1, "b"},      {"01", 1, "a"},
        {"111", 3, ""}, {"0110", 2, "ad"}, {"1001", 2, "bc"}, {"0000", 0, "abcd"},
    };
    int object = 0;
    for (const Case& test : cases)
    {
        std::string localLog; // outlives the ring, whose delegates log their destruction
        Callbacks local;
        std::string owners = test.owners;
        for (size_t i = 0; i < owners.size(); ++i)
            local.AddCallback(new Probe(&localLog, static_cast<char>('a' + i), owners[i] == '1' ? &object : nullptr));
        EXPECT_EQ(local.RemoveCallbacksOfObject(&object), test.removed) << test.owners;
        localLog.clear();
        local.Call(nullptr, nullptr);
        EXPECT_EQ(localLog, test.left) << test.owners;
        EXPECT_EQ(local.Count(), static_cast<int>(std::string(test.left).size()));
    }
}

TEST_F(CallbacksTest, DetachCallbacksOfObjectHandsThemOverWholeAndLatestFirst)
{
    struct Case
    {
        const char* owners; // '1' belongs to the object, '0' does not
        const char* detached;
        const char* left;
    };
    const Case cases[] = {
        {"", "", ""},     {"1", "a", ""},       {"0", "", "a"},       {"11", "ba", ""},
        {"10", "a", "b"}, {"0110", "cb", "ad"}, {"1001", "da", "bc"}, {"111", "cba", ""},
    };
    int object = 0;
    for (const Case& test : cases)
    {
        std::string localLog; // outlives the rings, whose delegates log their destruction
        Callbacks local;
        const std::string owners = test.owners;
        for (size_t i = 0; i < owners.size(); ++i)
            local.AddCallback(new Probe(&localLog, static_cast<char>('a' + i), owners[i] == '1' ? &object : nullptr));
        FunctionBase* chain = local.DetachCallbacksOfObject(&object);
        std::string detached;
        for (FunctionBase* delegate = chain; delegate != nullptr; delegate = delegate->mpNext)
            detached += static_cast<Probe*>(delegate)->mName;
        EXPECT_EQ(detached, test.detached) << test.owners;
        EXPECT_EQ(localLog, "") << test.owners << ": nothing is deleted";
        local.Call(nullptr, nullptr);
        EXPECT_EQ(localLog, test.left) << test.owners;

        // A detached delegate joins another ring as a new one would.
        Callbacks other;
        if (chain != nullptr)
        {
            FunctionBase* first = chain;
            chain = first->mpNext;
            first->mpNext = nullptr;
            EXPECT_TRUE(other.AddCallback(first)) << test.owners;
            EXPECT_EQ(other.Count(), 1) << test.owners;
        }
        localLog.clear();
        EXPECT_EQ(Callbacks::DeleteChain(chain), static_cast<int>(detached.size()) - (detached.empty() ? 0 : 1))
            << test.owners;
        std::string expectDeleted;
        for (size_t i = 1; i < detached.size(); ++i)
            expectDeleted += std::string("~") + detached[i];
        EXPECT_EQ(localLog, expectDeleted) << test.owners;
    }
}

TEST_F(CallbacksTest, DetachCallbacksOfNullObjectDetachesNothing)
{
    Add('a');
    EXPECT_EQ(ring.DetachCallbacksOfObject(nullptr), nullptr);
    EXPECT_EQ(Callbacks::DeleteChain(nullptr), 0);
    EXPECT_EQ(CallLog(), "a");
}

TEST_F(CallbacksTest, DetachingTheDelegateBeingCalledEndsNothingElseOfThePass)
{
    int owner = 0;
    FunctionBase* kept = nullptr;
    Add('a');
    Add('b', &owner, [this, &owner, &kept] { kept = ring.DetachCallbacksOfObject(&owner); });
    Add('c');
    EXPECT_EQ(CallLog(), "abc");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->mpNext, nullptr);
    EXPECT_EQ(CallLog(), "ac");
    EXPECT_EQ(Callbacks::DeleteChain(kept), 1);
}

TEST_F(CallbacksTest, ALoneDelegateDetachingItselfLeavesTheRingEmptyAndEndsThePass)
{
    int owner = 0;
    FunctionBase* kept = nullptr;
    Add('a', &owner, [this, &owner, &kept] {
        kept = ring.DetachCallbacksOfObject(&owner);
        Add('b'); // appended by the last delegate of the pass: waits for the next one
    });
    EXPECT_EQ(CallLog(), "a");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->mpNext, nullptr);
    EXPECT_EQ(ring.Count(), 1);
    EXPECT_EQ(CallLog(), "b");
    EXPECT_EQ(Callbacks::DeleteChain(kept), 1);
}

TEST_F(CallbacksTest, RemoveCallbacksOfNullObjectKeepsUnownedDelegates)
{
    int owner = 0;
    Add('a');
    Add('b', &owner);
    EXPECT_EQ(ring.RemoveCallbacksOfObject(nullptr), 0);
    EXPECT_EQ(CallLog(), "ab");
}

TEST_F(CallbacksTest, SelfRemovalDuringCallDoesNotStopThePass)
{
    Add('a');
    Add('b', nullptr, [this] {
        Probe pattern = Pattern('b');
        EXPECT_TRUE(ring.RemoveCallback(&pattern));
    });
    Add('c');
    int count = 0;
    EXPECT_EQ(CallLog(&count), "abc");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(CallLog(), "ac");
}

TEST_F(CallbacksTest, TailRemovingItselfEndsThePass)
{
    Add('a');
    Add('b', nullptr, [this] {
        Probe pattern = Pattern('b');
        ring.RemoveCallback(&pattern);
    });
    int count = 0;
    EXPECT_EQ(CallLog(&count), "ab");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(CallLog(), "a");
}

TEST_F(CallbacksTest, OnlyDelegateRemovingItselfEmptiesTheRing)
{
    Add('a', nullptr, [this] {
        Probe pattern = Pattern('a');
        ring.RemoveCallback(&pattern);
    });
    EXPECT_EQ(CallLog(), "a");
    EXPECT_TRUE(ring.IsEmpty());
}

// Removing another delegate while the ring is being called: the removed delegate is deleted at
// once and the pass goes on with what is still in the ring.
TEST_F(CallbacksTest, RemovingOtherDelegatesDuringCall)
{
    struct Case
    {
        char remover;
        char removed;
        const char* called;
        const char* after;
    };
    const Case cases[] = {
        {'a', 'b', "acd", "acd"},  // the next one
        {'a', 'd', "abc", "abc"},  // the tail
        {'b', 'a', "abcd", "bcd"}, // one already called
        {'c', 'd', "abc", "abc"},  // the next one, which is the tail
        {'d', 'a', "abcd", "bcd"}, // the first, from the tail
    };
    for (const Case& test : cases)
    {
        Callbacks local;
        std::string calls;
        for (char name : std::string("abcd"))
        {
            std::function<void()> action;
            if (name == test.remover)
                action = [&local, removed = test.removed] {
                    Probe pattern = Pattern(removed);
                    local.RemoveCallback(&pattern);
                };
            local.AddCallback(new Probe(&calls, name, nullptr, action));
        }
        calls.clear();
        local.Call(nullptr, nullptr);
        std::string called;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == '~')
                ++i;
            else
                called += calls[i];
        EXPECT_EQ(called, test.called) << test.remover << " removes " << test.removed;
        calls.clear();
        local.Call(nullptr, nullptr);
        EXPECT_EQ(calls, test.after) << test.remover << " removes " << test.removed;
        calls.clear();
        local.Clear();
    }
}

TEST_F(CallbacksTest, ClearDuringCallStopsThePass)
{
    Add('a');
    Add('b', nullptr, [this] { ring.Clear(); });
    Add('c');
    int count = 0;
    EXPECT_EQ(CallLog(&count), "ab");
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(ring.IsEmpty());
}

TEST_F(CallbacksTest, DestroyingTheRingDuringCallStopsThePass)
{
    std::string ownLog;
    auto owned = std::make_unique<Callbacks>();
    owned->AddCallback(new Probe(&ownLog, 'a'));
    owned->AddCallback(new Probe(&ownLog, 'b', nullptr, [&owned] { owned.reset(); }));
    owned->AddCallback(new Probe(&ownLog, 'c'));
    Callbacks* raw = owned.get();
    EXPECT_EQ(raw->Call(nullptr, nullptr), 2);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(ownLog, "ab~a~b~c");
}

TEST_F(CallbacksTest, AppendedByAnEarlierDelegateIsCalledInTheSamePass)
{
    bool added = false;
    Add('a', nullptr, [this, &added] {
        if (!added)
        {
            added = true;
            ring.AddCallback(new Probe(&log, 'x'));
        }
    });
    Add('b');
    EXPECT_EQ(CallLog(), "abx");
}

TEST_F(CallbacksTest, AppendedByTheLastDelegateWaitsForTheNextPass)
{
    bool added = false;
    Add('a');
    Add('b', nullptr, [this, &added] {
        if (!added)
        {
            added = true;
            ring.AddCallback(new Probe(&log, 'x'));
        }
    });
    EXPECT_EQ(CallLog(), "ab");
    EXPECT_EQ(CallLog(), "abx");
}

TEST_F(CallbacksTest, NestedCallsOfOneRing)
{
    int depth = 0;
    Add('a', nullptr, [this, &depth] {
        if (depth++ == 0)
        {
            log += '[';
            ring.Call(nullptr, nullptr);
            log += ']';
        }
    });
    Add('b', nullptr, [this] {
        // Removing itself from the inner pass: the outer pass, which was to call it next, goes on
        // with its successor instead.
        if (log.find('[') != std::string::npos && log.find(']') == std::string::npos)
        {
            Probe pattern = Pattern('b');
            ring.RemoveCallback(&pattern);
        }
    });
    Add('c');
    EXPECT_EQ(CallLog(), "a[abc]c");
    EXPECT_EQ(CallLog(), "ac");
}

TEST_F(CallbacksTest, ClearAndDestructionDeleteFirstToLast)
{
    Add('a');
    Add('b');
    Add('c');
    log.clear();
    ring.Clear();
    EXPECT_EQ(log, "~a~b~c");
    EXPECT_EQ(ring.Count(), 0);
    ring.Clear();

    std::string ownLog;
    {
        Callbacks local;
        local.AddCallback(new Probe(&ownLog, 'x'));
        local.AddCallback(new Probe(&ownLog, 'y'));
    }
    EXPECT_EQ(ownLog, "~x~y");
}

// A delegate whose destruction reaches the ring it is being removed from.
TEST_F(CallbacksTest, DelegateDestructorMayUseTheRing)
{
    struct Reentrant final : FunctionBase
    {
        Reentrant(Callbacks* ring, int* seen) : mRing(ring), mSeen(seen) {}
        ~Reentrant() override { *mSeen = mRing->Count(); }
        bool Equals(const FunctionBase* other) const override { return other == this; }
        void Call(const void*, MetaClassDescription*) override {}
        Callbacks* mRing;
        int* mSeen;
    };
    int seen = -1;
    Reentrant* first = new Reentrant(&ring, &seen);
    ring.AddCallback(first);
    Add('b');
    EXPECT_TRUE(ring.RemoveCallback(first));
    EXPECT_EQ(seen, 1);
    ring.AddCallback(new Reentrant(&ring, &seen));
    ring.Clear();
    EXPECT_EQ(seen, 0);
}

// Rings hold the engine's own delegate kinds as well.
struct Listener
{
    void OnValue(int value) { sum += value; }
    int sum = 0;
};

int gFreeSum = 0;
void FreeListener(int value)
{
    gFreeSum += value;
}

TEST_F(CallbacksTest, EngineDelegateKindsInARing)
{
    Listener first, second;
    gFreeSum = 0;
    ASSERT_TRUE(ring.AddCallback(NewMethodDelegate(&first, &Listener::OnValue)));
    ASSERT_TRUE(ring.AddCallback(NewMethodDelegate(&second, &Listener::OnValue, &first)));
    ASSERT_TRUE(ring.AddCallback(new FunctionImpl(&FreeListener)));
    int value = 5;
    EXPECT_EQ(ring.Call(&value, GetMetaClassDescription<int>()), 3);
    EXPECT_EQ(first.sum, 5);
    EXPECT_EQ(second.sum, 5);
    EXPECT_EQ(gFreeSum, 5);

    // Both member-function delegates belong to `first`.
    EXPECT_EQ(ring.RemoveCallbacksOfObject(&first), 2);
    MethodOptimizedImpl<Listener, int> pattern(&first, &Listener::OnValue);
    EXPECT_FALSE(ring.Contains(&pattern));
    FunctionImpl freePattern(&FreeListener);
    EXPECT_TRUE(ring.Contains(&freePattern));
    EXPECT_TRUE(ring.RemoveCallback(&freePattern));
    EXPECT_TRUE(ring.IsEmpty());
}

} // namespace
