#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "containers/DCArray.h"
#include "core/memory/MainHeap.h"
#include "core/object/FunctionBase.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "os/PrivateHeap.h"

namespace
{
// Element whose constructions, copies, assignments and destructions are counted, so the tests can
// check exactly which elements an operation touches.
struct Tracked
{
    static inline int sConstructed = 0; // default, value, copy and move constructions
    static inline int sDestroyed = 0;
    static inline int sAssigned = 0;

    static void ResetCounts() { sConstructed = sDestroyed = sAssigned = 0; }
    static int Live() { return sConstructed - sDestroyed; }

    Tracked() { ++sConstructed; }
    explicit Tracked(int v) : value(v) { ++sConstructed; }
    Tracked(const Tracked& o) : value(o.value) { ++sConstructed; }
    Tracked(Tracked&& o) noexcept : value(o.value) { ++sConstructed; }
    Tracked& operator=(const Tracked& o)
    {
        value = o.value;
        ++sAssigned;
        return *this;
    }
    Tracked& operator=(Tracked&& o) noexcept
    {
        value = o.value;
        ++sAssigned;
        return *this;
    }
    ~Tracked() { ++sDestroyed; }

    int value = -1;
};

// A counted pointee: the hook keeps a plain count so the tests can check the balance.
struct Counted
{
    int refs = 0;
};
void PtrModifyRefCount(Counted* p, int delta)
{
    p->refs += delta;
}

// Too large for any heap block even in the smallest growth step.
struct Huge
{
    char bytes[1u << 30];
};

struct alignas(16) Aligned16
{
    float v[4];
};

std::vector<int> Values(const DCArray<Tracked>& a)
{
    std::vector<int> out;
    for (int32_t i = 0; i < a.mSize; ++i)
        out.push_back(a[i].value);
    return out;
}

std::vector<int> Values(const DCArray<int>& a)
{
    return std::vector<int>(a.mpStorage, a.mpStorage + a.mSize);
}

DCArray<Tracked> MakeTracked(std::initializer_list<int> values)
{
    DCArray<Tracked> a;
    for (int v : values)
        a.Push(Tracked(v));
    return a;
}
} // namespace

TEST(DCArray, NewArrayOwnsNoStorage)
{
    DCArray<int> a;
    EXPECT_EQ(a.mSize, 0);
    EXPECT_EQ(a.mCapacity, 0);
    EXPECT_EQ(a.mpStorage, nullptr);
    EXPECT_EQ(a.GetSize(), 0);
}

TEST(DCArray, GrowthStepsOfAddDefaultAndPush)
{
    struct Case
    {
        bool push;
        int elements;
        int capacity;
    };
    const Case cases[] = {
        {false, 1, 4}, {false, 4, 4},  {false, 5, 8},  {false, 8, 8},  {false, 9, 16}, {false, 16, 16}, {false, 17, 32},
        {true, 1, 10}, {true, 10, 10}, {true, 11, 20}, {true, 20, 20}, {true, 21, 40}, {true, 40, 40},  {true, 41, 80},
    };
    for (const Case& c : cases)
    {
        DCArray<int> a;
        for (int i = 0; i < c.elements; ++i)
        {
            int* added = c.push ? a.Push(i) : a.AddDefault();
            ASSERT_NE(added, nullptr);
            EXPECT_EQ(added, a.mpStorage + i);
        }
        EXPECT_EQ(a.mSize, c.elements) << (c.push ? "Push " : "AddDefault ") << c.elements;
        EXPECT_EQ(a.mCapacity, c.capacity) << (c.push ? "Push " : "AddDefault ") << c.elements;
        EXPECT_EQ(MainHeap::GetBlockSize(a.mpStorage), static_cast<uint32_t>(c.capacity * sizeof(int)));
    }
}

TEST(DCArray, DefaultElementsAreZeroOrEmpty)
{
    DCArray<int> ints;
    DCArray<String> strings;
    DCArray<void*> pointers;
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(*ints.AddDefault(), 0);
        EXPECT_TRUE(strings.AddDefault()->empty());
        EXPECT_EQ(*pointers.AddDefault(), nullptr);
    }
}

TEST(DCArray, StorageHasTheElementAlignment)
{
    DCArray<Aligned16> a16;
    DCArray<char> a1;
    DCArray<String> as;
    for (int i = 0; i < 20; ++i)
    {
        a16.AddDefault();
        a1.AddDefault();
        as.AddDefault();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a16.mpStorage) % 16, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(as.mpStorage) % alignof(String), 0u);
    }
}

TEST(DCArray, PushCopiesTheValue)
{
    DCArray<String> a;
    const String text("a text longer than fifteen bytes");
    for (int i = 0; i < 12; ++i)
        ASSERT_NE(a.Push(text), nullptr);
    for (int i = 0; i < 12; ++i)
        EXPECT_STREQ(a[i].c_str(), text.c_str());
}

TEST(DCArray, PushOfOwnElementSurvivesGrowth)
{
    DCArray<String> a;
    for (int i = 0; i < 10; ++i)
        a.Push(String(String::Format("element number %d of the array", i)));
    ASSERT_EQ(a.mSize, a.mCapacity);
    ASSERT_NE(a.Push(a[3]), nullptr); // grows: a[3] lives in the block being replaced
    EXPECT_EQ(a.mSize, 11);
    EXPECT_STREQ(a[10].c_str(), "element number 3 of the array");
    EXPECT_STREQ(a[3].c_str(), "element number 3 of the array");
}

TEST(DCArray, StringsKeepTheirTextsAcrossGrowthsAndShrinking)
{
    // Inline and heap texts alternate, so that a growth carries both kinds to the new block and a
    // shrink frees the heap texts it drops (the sanitizer build sees a text lost or freed twice).
    {
        DCArray<String> a;
        std::vector<std::string> expected;
        for (int i = 0; i < 45; ++i)
        {
            const String text = i % 2 == 0 ? String::Format("%d", i) : String::Format("text %d on the heap, long", i);
            expected.emplace_back(text.c_str());
            ASSERT_NE(a.Push(text), nullptr);
        }
        ASSERT_EQ(a.mCapacity, 80);
        for (int i = 0; i < 45; ++i)
            EXPECT_STREQ(a[i].c_str(), expected[i].c_str()) << i;
        ASSERT_TRUE(a.AddCapacity(-(a.mCapacity - 7)));
        ASSERT_EQ(a.mSize, 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_STREQ(a[i].c_str(), expected[i].c_str()) << i;
    }
}

TEST(DCArray, AddElementInsertsAndShifts)
{
    DCArray<int> a;
    a.Push(1);
    a.Push(2);
    const int value = 9;
    const int key = 1234;
    a.AddElement(0, &key, &value, nullptr);
    EXPECT_EQ(Values(a), (std::vector<int>{9, 1, 2}));
    a.AddElement(a.GetSize(), nullptr, nullptr, nullptr);
    EXPECT_EQ(Values(a), (std::vector<int>{9, 1, 2, 0}));
    a.AddElement(2, nullptr, &value, nullptr);
    EXPECT_EQ(Values(a), (std::vector<int>{9, 1, 9, 2, 0}));
}

TEST(DCArray, AddElementFromOwnElementWhileGrowing)
{
    DCArray<String> a;
    for (const char* t : {"zero", "one", "two", "three"})
        a.AddElement(a.GetSize(), nullptr, nullptr, nullptr), a[a.mSize - 1] = t;
    ASSERT_EQ(a.mSize, a.mCapacity); // the next insertion grows the block
    a.AddElement(0, nullptr, &a[2], nullptr);
    ASSERT_EQ(a.mSize, 5);
    const char* expected[] = {"two", "zero", "one", "two", "three"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(a[i].c_str(), expected[i]);
}

TEST(DCArray, AddElementOutsideTheArrayChangesNothing)
{
    DCArray<int> a;
    a.Push(1);
    const int value = 5;
    a.AddElement(2, nullptr, &value, nullptr);
    a.AddElement(-1, nullptr, &value, nullptr);
    EXPECT_EQ(Values(a), (std::vector<int>{1}));
}

TEST(DCArray, RemoveElementCases)
{
    struct Case
    {
        std::initializer_list<int> before;
        int index;
        std::vector<int> after;
    };
    const Case cases[] = {
        {{1, 2, 3}, 1, {1, 3}},
        {{1, 2, 3}, 0, {2, 3}},
        {{1, 2, 3}, 2, {1, 2}},
        {{1, 2, 3}, 7, {1, 2, 3}},
        {{1, 2, 3}, 3, {1, 2, 3}},
        {{1, 2, 3}, -1, {1, 2, 3}},
        {{}, 0, {}},
    };
    for (const Case& c : cases)
    {
        DCArray<Tracked> a = MakeTracked(c.before);
        const int32_t capacity = a.mCapacity;
        Tracked* storage = a.mpStorage;
        Tracked::ResetCounts();
        a.RemoveElement(c.index);
        EXPECT_EQ(Values(a), c.after) << "index " << c.index;
        EXPECT_EQ(a.mCapacity, capacity);
        EXPECT_EQ(a.mpStorage, storage);
        EXPECT_EQ(Tracked::sDestroyed, static_cast<int>(c.before.size() - c.after.size()));
        EXPECT_EQ(Tracked::sConstructed, 0);
    }
}

TEST(DCArray, SetElementAssignsOrResetsToDefault)
{
    DCArray<String> strings;
    strings.Push(String("kept"));
    strings.Push(String("replaced"));
    const String value("new value");
    strings.SetElement(1, nullptr, &value, nullptr);
    EXPECT_STREQ(strings[1].c_str(), "new value");
    strings.SetElement(0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(strings[0].empty());

    DCArray<float> floats;
    floats.Push(2.5f);
    floats.SetElement(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(floats[0], 0.0f);

    Counted target;
    DCArray<Ptr<Counted>> pointers;
    pointers.Push(Ptr<Counted>(&target));
    EXPECT_EQ(target.refs, 1);
    pointers.SetElement(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(pointers[0].Get(), nullptr);
    EXPECT_EQ(target.refs, 0);

    // An index outside the array changes nothing.
    strings.SetElement(2, nullptr, &value, nullptr);
    strings.SetElement(-1, nullptr, &value, nullptr);
    EXPECT_EQ(strings.mSize, 2);
}

TEST(DCArray, ClearKeepsStorageAndRefillDoesNotAllocate)
{
    DCArray<Tracked> a;
    for (int i = 0; i < 8; ++i)
        a.Push(Tracked(i));
    Tracked* storage = a.mpStorage;
    const int32_t capacity = a.mCapacity;
    Tracked::ResetCounts();
    a.ClearElements();
    EXPECT_EQ(Tracked::sDestroyed, 8);
    EXPECT_EQ(a.mSize, 0);
    EXPECT_EQ(a.mCapacity, capacity);
    EXPECT_EQ(a.mpStorage, storage);
    for (int i = 0; i < 8; ++i)
        a.AddDefault();
    EXPECT_EQ(a.mpStorage, storage);
    EXPECT_EQ(a.mCapacity, capacity);
}

// Refilling a cleared array by Push, for a plain element type (block copies, no constructors) and
// a non-plain one: the block stays, every append lands at the next slot, and the values read back.
template <class T, class Make>
void ExpectRefillByPushKeepsBlockAndValues(Make make)
{
    DCArray<T> a;
    for (int i = 0; i < 25; ++i)
        ASSERT_NE(a.Push(make(i)), nullptr);
    const T* storage = a.mpStorage;
    const int32_t capacity = a.mCapacity;
    for (int round = 0; round < 3; ++round)
    {
        a.ClearElements();
        for (int i = 0; i < capacity; ++i)
        {
            const T* added = a.Push(make(i + round));
            EXPECT_EQ(added, storage + i);
            EXPECT_EQ(a.mSize, i + 1);
        }
        EXPECT_EQ(a.mpStorage, storage);
        EXPECT_EQ(a.mCapacity, capacity);
        for (int i = 0; i < capacity; ++i)
            EXPECT_TRUE(a[i] == make(i + round)) << "round " << round << " element " << i;
    }
}

TEST(DCArray, RefillByPushKeepsBlockAndValues)
{
    ExpectRefillByPushKeepsBlockAndValues<int>([](int i) { return i * 3; });
    ExpectRefillByPushKeepsBlockAndValues<String>(
        [](int i) { return String::Format("value %d, long enough for a block of its own", i); });
}

TEST(DCArray, TruncateAndRemoveLast)
{
    DCArray<Tracked> a = MakeTracked({1, 2, 3, 4});
    Tracked::ResetCounts();
    a.Truncate(2);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2}));
    EXPECT_EQ(Tracked::sDestroyed, 2);
    a.Truncate(5);
    EXPECT_EQ(a.mSize, 2);
    a.RemoveLast();
    EXPECT_EQ(Values(a), (std::vector<int>{1}));
    a.RemoveLast();
    a.RemoveLast(); // empty: nothing happens
    EXPECT_EQ(a.mSize, 0);
    EXPECT_EQ(Tracked::sDestroyed, 4);
}

TEST(DCArray, ResizeConstructsAndDestroysExactlyTheChangedElements)
{
    {
        DCArray<Tracked> a;
        Tracked::ResetCounts();
        EXPECT_TRUE(a.Resize(5));
        EXPECT_EQ(a.mSize, 5);
        EXPECT_EQ(a.mCapacity, 5);
        EXPECT_EQ(Tracked::sConstructed, 5);
        EXPECT_EQ(Tracked::sDestroyed, 0);
    }
    EXPECT_EQ(Tracked::Live(), 0);

    struct Case
    {
        int from;
        int to;
    };
    for (const Case& c : {Case{3, 7}, Case{6, 2}, Case{4, 4}, Case{5, 0}, Case{0, 0}})
    {
        DCArray<Tracked> a;
        for (int i = 0; i < c.from; ++i)
            a.Push(Tracked(i));
        const int32_t capacity = a.mCapacity;
        Tracked::ResetCounts();
        EXPECT_TRUE(a.Resize(c.to));
        EXPECT_EQ(a.mSize, c.to);
        EXPECT_EQ(a.mCapacity, c.to > capacity ? c.to : capacity);
        const int added = c.to > c.from ? c.to - c.from : 0;
        const int removed = c.from > c.to ? c.from - c.to : 0;
        // Growing the block relocates the kept elements (one construction and one destruction each).
        const int relocated = c.to > capacity ? c.from : 0;
        EXPECT_EQ(Tracked::sConstructed, added + relocated) << c.from << " -> " << c.to;
        EXPECT_EQ(Tracked::sDestroyed, removed + relocated) << c.from << " -> " << c.to;
        for (int i = 0; i < c.to && i < c.from; ++i)
            EXPECT_EQ(a[i].value, i);
        for (int i = c.from; i < c.to; ++i)
            EXPECT_EQ(a[i].value, -1);
    }
    DCArray<int> empty;
    EXPECT_TRUE(empty.Resize(0));
    EXPECT_EQ(empty.mpStorage, nullptr);
    EXPECT_FALSE(empty.Resize(-1));
}

TEST(DCArray, AddCapacityMovesOrShrinks)
{
    DCArray<Tracked> a = MakeTracked({1, 2, 3});
    Tracked::ResetCounts();
    EXPECT_TRUE(a.AddCapacity(0));
    EXPECT_EQ(Tracked::sConstructed + Tracked::sDestroyed, 0);
    const int32_t capacity = a.mCapacity;
    EXPECT_TRUE(a.AddCapacity(5));
    EXPECT_EQ(a.mCapacity, capacity + 5);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Tracked::Live(), 0);
    EXPECT_TRUE(a.AddCapacity(-(a.mCapacity - 2)));
    EXPECT_EQ(a.mCapacity, 2);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2}));
    EXPECT_TRUE(a.AddCapacity(-10));
    EXPECT_EQ(a.mCapacity, 0);
    EXPECT_EQ(a.mSize, 0);
    EXPECT_EQ(a.mpStorage, nullptr);
}

TEST(DCArray, FailedGrowthKeepsTheArray)
{
    DCArray<Tracked> a = MakeTracked({1, 2, 3});
    Tracked* storage = a.mpStorage;
    const int32_t capacity = a.mCapacity;
    Tracked::ResetCounts();
    EXPECT_FALSE(a.AddCapacity(INT32_MAX - capacity)); // far beyond any heap block
    EXPECT_FALSE(a.AddCapacity(INT32_MAX));            // capacity would overflow
    EXPECT_FALSE(a.Resize(INT32_MAX));
    EXPECT_FALSE(a.ResizeAndNotify(INT32_MAX));
    EXPECT_EQ(a.mpStorage, storage);
    EXPECT_EQ(a.mCapacity, capacity);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Tracked::sConstructed + Tracked::sDestroyed, 0);
}

TEST(DCArray, FailedGrowthWritesNoElement)
{
    // Too large for any heap block: refused before the heap is asked.
    DCArray<Huge> huge;
    EXPECT_EQ(huge.AddDefault(), nullptr);
    huge.AddElement(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(huge.mSize, 0);
    EXPECT_EQ(huge.mCapacity, 0);
    EXPECT_EQ(huge.mpStorage, nullptr);
}

TEST(DCArray, ExhaustedHeapLeavesFullArraysIntact)
{
    // Each growth below is the first heap request of its operation; the heap refuses it.
    struct Case
    {
        const char* name;
        bool (*grow)(DCArray<String>&); // true when the operation reported success
    };
    const Case cases[] = {
        {"Push", [](DCArray<String>& a) { return a.Push(a[0]) != nullptr; }},
        {"AddDefault", [](DCArray<String>& a) { return a.AddDefault() != nullptr; }},
        {"AddElement",
         [](DCArray<String>& a) {
             a.AddElement(0, nullptr, nullptr, nullptr);
             return a.mSize != a.mCapacity;
         }},
        {"Resize", [](DCArray<String>& a) { return a.Resize(a.mSize + 1); }},
        {"AddCapacity", [](DCArray<String>& a) { return a.AddCapacity(1); }},
    };
    for (const Case& c : cases)
    {
        DCArray<String> a;
        for (int i = 0; i < 4; ++i)
            a.AddDefault()->assign(String::Format("string %d, long enough for its own block", i));
        ASSERT_EQ(a.mSize, a.mCapacity);
        String* storage = a.mpStorage;
        os::PrivateHeapInjectFailures(1);
        EXPECT_FALSE(c.grow(a)) << c.name;
        os::PrivateHeapInjectFailures(0);
        EXPECT_EQ(a.mpStorage, storage) << c.name;
        EXPECT_EQ(a.mSize, 4) << c.name;
        EXPECT_EQ(a.mCapacity, 4) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_STREQ(a[i].c_str(), String::Format("string %d, long enough for its own block", i).c_str());
    }

    // Plain elements grow by resizing the block; a refusal keeps the old block and its values.
    DCArray<int> ints;
    for (int i = 0; i < 10; ++i)
        ints.Push(i);
    os::PrivateHeapInjectFailures(1);
    EXPECT_EQ(ints.Push(10), nullptr);
    os::PrivateHeapInjectFailures(0);
    EXPECT_EQ(Values(ints), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(ints.mCapacity, 10);
}

TEST(DCArray, AssignmentWithoutStorageLeavesAnEmptyArray)
{
    DCArray<int> source;
    for (int i = 0; i < 12; ++i)
        source.Push(i);
    DCArray<int> target;
    target.Push(1);
    os::PrivateHeapInjectFailures(1);
    target = source;
    os::PrivateHeapInjectFailures(0);
    EXPECT_EQ(target.mSize, 0);
    EXPECT_EQ(target.mCapacity, 0);
    EXPECT_EQ(target.mpStorage, nullptr);
    EXPECT_EQ(target.AddDefault(), target.mpStorage); // still usable
}

TEST(DCArray, AssignmentReusesOrReplacesTheBlock)
{
    DCArray<Tracked> source;
    source.AddCapacity(4);
    for (int v : {7, 8, 9})
        source.Push(Tracked(v));
    ASSERT_EQ(source.mCapacity, 4);

    struct Case
    {
        int targetCapacity;
        int expectedCapacity;
        bool keepsBlock;
    };
    for (const Case& c : {Case{16, 16, true}, Case{2, 4, false}, Case{4, 4, true}, Case{0, 4, false}})
    {
        DCArray<Tracked> target;
        target.AddCapacity(c.targetCapacity);
        if (c.targetCapacity > 0)
            target.Push(Tracked(1));
        Tracked* storage = target.mpStorage;
        target = source;
        EXPECT_EQ(target.mCapacity, c.expectedCapacity) << c.targetCapacity;
        EXPECT_EQ(Values(target), (std::vector<int>{7, 8, 9}));
        if (c.keepsBlock)
        {
            EXPECT_EQ(target.mpStorage, storage);
        }
        EXPECT_EQ(Values(source), (std::vector<int>{7, 8, 9}));
    }
    Tracked::ResetCounts();
    Tracked* storage = source.mpStorage;
    DCArray<Tracked>& alias = source;
    source = alias;
    EXPECT_EQ(source.mpStorage, storage);
    EXPECT_EQ(Values(source), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(Tracked::sConstructed + Tracked::sDestroyed + Tracked::sAssigned, 0);
}

TEST(DCArray, CopyHasSourceCapacityAndNoCallbacksOrLock)
{
    struct Listener final : FunctionBase
    {
        bool Equals(const FunctionBase* p) const override { return p == this; }
        void Call(const void*, MetaClassDescription*) override {}
    };
    DCArray<String> source;
    for (int i = 0; i < 11; ++i)
        source.Push(String(i));
    source.mModifiedCallbacks.AddCallback(new Listener);
    source.mbScriptLocked = true;

    DCArray<String> copy(source);
    EXPECT_EQ(copy.mCapacity, source.mCapacity);
    EXPECT_EQ(copy.mSize, 11);
    EXPECT_STREQ(copy[10].c_str(), "10");
    EXPECT_TRUE(copy.mModifiedCallbacks.IsEmpty());
    EXPECT_FALSE(copy.mbScriptLocked);

    // Assignment leaves the target's own ring and flag alone.
    DCArray<String> target;
    target.mbScriptLocked = true;
    target = DCArray<String>();
    EXPECT_TRUE(target.mbScriptLocked);
    source = copy;
    EXPECT_EQ(source.mModifiedCallbacks.Count(), 1);
    source.mbScriptLocked = false;
    target.mbScriptLocked = false;
}

TEST(DCArray, CountedPointersStayBalanced)
{
    Counted targets[5];
    {
        DCArray<Ptr<Counted>> a;
        for (Counted& t : targets)
            a.Push(Ptr<Counted>(&t));
        for (const Counted& t : targets)
            EXPECT_EQ(t.refs, 1);
        a.AddCapacity(20);
        for (const Counted& t : targets)
            EXPECT_EQ(t.refs, 1);
        a.RemoveElement(1);
        EXPECT_EQ(targets[1].refs, 0);
        a.AddElement(0, nullptr, &a[3], nullptr); // a second holder of targets[4]
        EXPECT_EQ(targets[4].refs, 2);
        a.ClearElements();
        for (const Counted& t : targets)
            EXPECT_EQ(t.refs, 0);
        for (Counted& t : targets)
            a.Push(Ptr<Counted>(&t));
    }
    for (const Counted& t : targets)
        EXPECT_EQ(t.refs, 0);
}

TEST(DCArray, GenericAccessThroughContainerInterface)
{
    DCArray<int> a;
    for (int v : {10, 20, 30})
        a.Push(v);
    ContainerInterface& c = a;
    EXPECT_EQ(c.GetSize(), 3);
    EXPECT_EQ(*static_cast<int*>(c.GetElement(2)), 30);
    // Indexes from data or scripts reach the block only inside the array.
    for (int32_t index : {3, 4, -1, 1 << 30})
        EXPECT_EQ(c.GetElement(index), nullptr) << index;
    EXPECT_STREQ(c.GetElementName(2).c_str(), "2");
    EXPECT_STREQ(c.GetElementName(-7).c_str(), "-7");
    EXPECT_EQ(c.GetContainerDataClassDescription(), GetMetaClassDescription<int>());
    EXPECT_EQ(c.GetMetaClassDescription(), GetMetaClassDescription<DCArray<int>>());
    EXPECT_NE(c.GetMetaClassDescription(), GetMetaClassDescription<DCArray<float>>());
    EXPECT_EQ(c.GetObjectPointer(), static_cast<void*>(&a));
    EXPECT_FALSE(c.IsKeyed());
    const int v = 5;
    c.AddElement(1, nullptr, &v, c.GetContainerDataClassDescription());
    c.SetElement(0, nullptr, nullptr, nullptr);
    c.RemoveElement(3);
    EXPECT_EQ(Values(a), (std::vector<int>{0, 5, 20}));
    c.ClearElements();
    EXPECT_EQ(a.mSize, 0);
    EXPECT_EQ(a.mCapacity, 10);

    ContainerInterface* heapArray = new DCArray<String>();
    static_cast<DCArray<String>*>(heapArray)->Push(String("destroyed through the base"));
    delete heapArray;
}
