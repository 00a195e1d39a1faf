#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "containers/DArray.h"
#include "core/memory/MainHeap.h"
#include "os/PrivateHeap.h"

namespace
{
std::vector<int> Values(const DArray<int>& a)
{
    return std::vector<int>(a.mpStorage, a.mpStorage + a.mSize);
}

DArray<int> MakeWithCapacity(int capacity, std::initializer_list<int> values)
{
    DArray<int> a;
    a.AddCapacity(capacity);
    for (int v : values)
        a.Push(v);
    return a;
}
} // namespace

TEST(DArray, AppendingGrowsByEightThenDoubles)
{
    struct Case
    {
        int elements;
        int capacity;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 8}, Case{8, 8}, Case{9, 16}, Case{17, 32}, Case{33, 64}})
    {
        DArray<int> a;
        for (int i = 0; i < c.elements; ++i)
            ASSERT_TRUE(a.Push(i * 3));
        EXPECT_EQ(a.mCapacity, c.capacity) << c.elements;
        EXPECT_EQ(a.GetSize(), c.elements);
        for (int i = 0; i < c.elements; ++i)
            EXPECT_EQ(a[i], i * 3);
    }
}

TEST(DArray, PushOfOwnElementSurvivesGrowth)
{
    DArray<int> a;
    for (int i = 0; i < 8; ++i)
        a.Push(100 + i);
    ASSERT_EQ(a.mSize, a.mCapacity);
    ASSERT_TRUE(a.Push(a[5]));
    EXPECT_EQ(a[8], 105);
}

TEST(DArray, AssignmentKeepsTheLargerCapacity)
{
    struct Case
    {
        int sourceCapacity;
        std::initializer_list<int> source;
        int targetCapacity;
        int expectedCapacity;
        bool keepsBlock;
    };
    const Case cases[] = {
        {8, {}, 2, 8, false}, // an empty source still gives the target its capacity
        {4, {1, 2, 3}, 16, 16, true}, {4, {1, 2, 3}, 2, 4, false}, {4, {1, 2, 3}, 0, 4, false}, {0, {}, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        DArray<int> source = MakeWithCapacity(c.sourceCapacity, c.source);
        DArray<int> target = MakeWithCapacity(c.targetCapacity, {});
        if (c.targetCapacity > 0)
            target.Push(9);
        int* storage = target.mpStorage;
        target = source;
        EXPECT_EQ(target.mCapacity, c.expectedCapacity);
        EXPECT_EQ(Values(target), std::vector<int>(c.source));
        if (c.keepsBlock)
        {
            EXPECT_EQ(target.mpStorage, storage);
        }
        if (c.expectedCapacity > 0)
        {
            ASSERT_NE(target.mpStorage, nullptr);
            EXPECT_EQ(MainHeap::GetBlockSize(target.mpStorage), c.expectedCapacity * sizeof(int));
        }
    }
    DArray<int> self = MakeWithCapacity(4, {1, 2});
    DArray<int>& alias = self;
    self = alias;
    EXPECT_EQ(Values(self), (std::vector<int>{1, 2}));
    DArray<int> copy(self);
    EXPECT_EQ(Values(copy), (std::vector<int>{1, 2}));
    EXPECT_NE(copy.mpStorage, self.mpStorage);
}

TEST(DArray, AddCapacityKeepsWhatFits)
{
    DArray<int> a = MakeWithCapacity(0, {1, 2, 3, 4, 5});
    EXPECT_TRUE(a.AddCapacity(0));
    EXPECT_EQ(a.mCapacity, 8);
    EXPECT_TRUE(a.AddCapacity(-5));
    EXPECT_EQ(a.mCapacity, 3);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(a.AddCapacity(-100));
    EXPECT_EQ(a.mCapacity, 0);
    EXPECT_EQ(a.mSize, 0);
    EXPECT_EQ(a.mpStorage, nullptr);
}

TEST(DArray, FailedGrowthKeepsTheArray)
{
    DArray<int> a = MakeWithCapacity(0, {1, 2});
    int* storage = a.mpStorage;
    EXPECT_FALSE(a.AddCapacity(INT32_MAX - 8));
    EXPECT_FALSE(a.AddCapacity(INT32_MAX));
    EXPECT_EQ(a.mpStorage, storage);
    EXPECT_EQ(a.mCapacity, 8);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2}));
}

TEST(DArray, PointerAndBoolElementsUseTheirAlignment)
{
    DArray<void*> pointers;
    DArray<bool> flags;
    for (int i = 0; i < 9; ++i)
    {
        pointers.Push(&pointers);
        flags.Push(i % 2 == 0);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointers.mpStorage) % alignof(void*), 0u);
    EXPECT_EQ(MainHeap::GetBlockSize(flags.mpStorage), 16u);
    EXPECT_TRUE(flags[8]);
    EXPECT_FALSE(flags[7]);
}

TEST(DArray, ExhaustedHeapKeepsTheFullArray)
{
    DArray<int> a;
    for (int i = 0; i < 8; ++i)
        a.Push(i);
    int* storage = a.mpStorage;
    os::PrivateHeapInjectFailures(1);
    EXPECT_FALSE(a.Push(8));
    os::PrivateHeapInjectFailures(0);
    EXPECT_EQ(a.mpStorage, storage);
    EXPECT_EQ(Values(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(a.Push(8));
    EXPECT_EQ(a.mCapacity, 16);
}
