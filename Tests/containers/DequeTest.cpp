#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "ContainerTestUtil.h"
#include "containers/Deque.h"
#include "core/object/DlgObjID.h"
#include "core/object/FunctionBase.h"
#include "core/text/Symbol.h"

namespace
{
using ContainerTest::Describe;

std::vector<int> Values(const Deque<int>& d)
{
    return std::vector<int>(d.begin(), d.end());
}
} // namespace

TEST(Deque, ContainerInterfaceSitsAtTheObjectStart)
{
    Deque<int> d;
    EXPECT_EQ(static_cast<void*>(static_cast<ContainerInterface*>(&d)), static_cast<void*>(&d));
    EXPECT_FALSE(d.IsKeyed());
    EXPECT_EQ(d.GetContainerDataClassDescription(), GetMetaClassDescription<int>());
}

TEST(Deque, BoundedWalk)
{
    struct Case
    {
        int32_t index;
        int element; // -1: null
        std::vector<int> afterRemove;
    };
    const Case cases[] = {
        {-2, 10, {10, 20, 30}}, {0, 10, {20, 30}},     {1, 20, {10, 30}},
        {2, 30, {10, 20}},      {3, -1, {10, 20, 30}}, {99, -1, {10, 20, 30}},
    };
    for (const Case& tc : cases)
    {
        SCOPED_TRACE(tc.index);
        Deque<int> d{10, 20, 30};
        void* element = d.GetElement(tc.index);
        if (tc.element < 0)
            EXPECT_EQ(element, nullptr);
        else
        {
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(*static_cast<int*>(element), tc.element);
        }
        d.RemoveElement(tc.index);
        EXPECT_EQ(Values(d), tc.afterRemove);
    }
    Deque<int> empty;
    EXPECT_EQ(empty.GetElement(0), nullptr);
    EXPECT_EQ(empty.GetElement(-1), nullptr);
    empty.RemoveElement(0);
    EXPECT_TRUE(empty.empty());
}

TEST(Deque, AddElementAlwaysAppendsAndSetElementChangesNothing)
{
    Deque<int> d{1, 2};
    const int value = 5;
    d.AddElement(0, nullptr, &value, nullptr);
    d.AddElement(-7, nullptr, nullptr, nullptr);
    EXPECT_EQ(Values(d), (std::vector<int>{1, 2, 5, 0}));
    d.SetElement(0, nullptr, &value, nullptr);
    EXPECT_EQ(Values(d), (std::vector<int>{1, 2, 5, 0}));
    EXPECT_FALSE(d.Resize(1));
    EXPECT_EQ(d.GetSize(), 4);
    EXPECT_STREQ(d.GetElementName(3).c_str(), "3");
}

TEST(Deque, DefaultDialogIdIsTheNullId)
{
    Deque<DlgObjID> ids;
    ids.AddElement(0, nullptr, nullptr, nullptr);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_TRUE(ids.front().IsNull());
    EXPECT_EQ(ids.front().mID, Symbol("_*_**_TheEnd_**_*_"));
}

TEST(Deque, IteratorPastTheEndStaysThere)
{
    Deque<int> d{7, 8};
    ContainerIterator it;
    d.AllocateIterator(it);
    EXPECT_EQ(*static_cast<int*>(d.GetIteratorElement(it)), 7);
    EXPECT_TRUE(d.IteratorNext(it));
    EXPECT_FALSE(d.IteratorNext(it));
    EXPECT_TRUE(d.IteratorAtEnd(it));
    EXPECT_FALSE(d.IteratorNext(it));
    EXPECT_EQ(d.GetIteratorElement(it), nullptr);
    it.mpfnRelease(it.mpState);
}

TEST(Deque, CopiesCarryElementsOnlyAndManyElementsStayInOrder)
{
    Deque<int> source;
    for (int i = 0; i < 5000; ++i)
        source.push_back(i);
    for (int i = 0; i < 100; ++i)
        source.push_front(-1 - i);
    source.mbScriptLocked = true;

    alignas(Deque<int>) unsigned char raw[sizeof(Deque<int>)];
    Describe<Deque<int>>()->CopyConstruct(raw, &source);
    auto* copy = reinterpret_cast<Deque<int>*>(raw);
    EXPECT_EQ(copy->size(), 5100u);
    EXPECT_EQ(copy->front(), -100);
    EXPECT_EQ(copy->back(), 4999);
    EXPECT_FALSE(copy->mbScriptLocked);
    Describe<Deque<int>>()->Destroy(copy);
    source.mbScriptLocked = false;
}

TEST(Deque, ExhaustedStorageReachesTheStandardContainersAsBadAlloc)
{
    // StdAllocator answers null when memory cannot be had; the containers' allocator turns that
    // into the exception the standard containers expect (never a null they would construct into),
    // and the generic operations catch it.
    NodeAllocator<int> allocator;
    EXPECT_THROW(allocator.allocate(SIZE_MAX / sizeof(int)), std::bad_alloc);
    int* one = allocator.allocate(1);
    ASSERT_NE(one, nullptr);
    allocator.deallocate(one, 1);
}
