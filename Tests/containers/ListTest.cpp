#include <gtest/gtest.h>

#include <vector>

#include "containers/ContainerTestUtil.h"
#include "containers/List.h"
#include "core/math/Vector3.h"
#include "core/memory/ObjectPool.h"
#include "core/object/FunctionBase.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

namespace
{
using ContainerTest::CountingListener;
using ContainerTest::Describe;

// Element that records how it is made, assigned and destroyed.
struct ListTracked
{
    static inline int sLive = 0;
    static inline int sAssigned = 0;
    ListTracked() { ++sLive; }
    explicit ListTracked(int v) : value(v) { ++sLive; }
    ListTracked(const ListTracked& o) : value(o.value) { ++sLive; }
    ListTracked& operator=(const ListTracked& o)
    {
        value = o.value;
        ++sAssigned;
        return *this;
    }
    ~ListTracked() { --sLive; }
    int value = -1;
};

std::vector<int> Values(const List<int>& l)
{
    return std::vector<int>(l.begin(), l.end());
}
} // namespace

TEST(List, ContainerInterfaceSitsAtTheObjectStart)
{
    List<int> l;
    EXPECT_EQ(static_cast<void*>(static_cast<ContainerInterface*>(&l)), static_cast<void*>(&l));
    EXPECT_FALSE(l.IsKeyed());
    EXPECT_EQ(l.GetContainerDataClassDescription(), GetMetaClassDescription<int>());
    List<Ptr<PtrBase>> pointers;
    EXPECT_EQ(pointers.GetContainerDataClassDescription(), GetMetaClassDescription<Ptr<PtrBase>>());
}

TEST(List, AddElementInsertsBeforeThePosition)
{
    struct Case
    {
        int32_t index;
        std::vector<int> after;
    };
    const Case cases[] = {{-1, {9, 1, 2}}, {0, {9, 1, 2}}, {1, {1, 9, 2}}, {2, {1, 2, 9}}, {5, {1, 2, 9}}};
    const int nine = 9;
    for (const Case& tc : cases)
    {
        SCOPED_TRACE(tc.index);
        List<int> l{1, 2};
        l.AddElement(tc.index, nullptr, &nine, nullptr);
        EXPECT_EQ(Values(l), tc.after);
    }
}

TEST(List, NullValueAddsTheDefaultElement)
{
    List<Vector3> points;
    points.AddElement(0, nullptr, nullptr, nullptr);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points.front(), Vector3(0.0f, 0.0f, 0.0f));
    List<String> texts;
    texts.AddElement(0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(texts.front().empty());
    List<Symbol> symbols;
    symbols.AddElement(0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(symbols.front().IsEmpty());
}

// Positions at or past the count name no element: the sentinel is never handed out, unlinked or
// replaced.
TEST(List, PositionsPastTheEndNameNoElement)
{
    struct Case
    {
        int32_t index;
        int element; // -1: null
        std::vector<int> afterRemove;
        std::vector<int> afterSet; // after SetElement with 7
    };
    const Case cases[] = {
        {-3, 1, {2, 3}, {7, 2, 3}}, {0, 1, {2, 3}, {7, 2, 3}},     {1, 2, {1, 3}, {1, 7, 3}},
        {2, 3, {1, 2}, {1, 2, 7}},  {3, -1, {1, 2, 3}, {1, 2, 3}}, {40, -1, {1, 2, 3}, {1, 2, 3}},
    };
    const int seven = 7;
    for (const Case& tc : cases)
    {
        SCOPED_TRACE(tc.index);
        List<int> l{1, 2, 3};
        void* element = l.GetElement(tc.index);
        if (tc.element < 0)
            EXPECT_EQ(element, nullptr);
        else
        {
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(*static_cast<int*>(element), tc.element);
        }

        List<int> removed{1, 2, 3};
        removed.RemoveElement(tc.index);
        EXPECT_EQ(Values(removed), tc.afterRemove);
        EXPECT_EQ(removed.GetSize(), static_cast<int32_t>(tc.afterRemove.size()));

        List<int> set{1, 2, 3};
        set.SetElement(tc.index, nullptr, &seven, nullptr);
        EXPECT_EQ(Values(set), tc.afterSet);
    }
}

TEST(List, EmptyListIgnoresIndexedOperations)
{
    List<int> l;
    const int value = 3;
    EXPECT_EQ(l.GetElement(0), nullptr);
    l.RemoveElement(0);
    l.RemoveElement(-1);
    l.SetElement(0, nullptr, &value, nullptr);
    EXPECT_TRUE(l.empty());
}

TEST(List, SetElementReplacesTheNodeInsteadOfAssigning)
{
    {
        List<ListTracked> l;
        l.emplace_back(1);
        l.emplace_back(2);
        const void* before = l.GetElement(1);
        ListTracked::sAssigned = 0;
        const ListTracked replacement(5);
        l.SetElement(1, nullptr, &replacement, nullptr);
        EXPECT_EQ(ListTracked::sAssigned, 0);
        EXPECT_NE(l.GetElement(1), before);
        EXPECT_EQ(static_cast<ListTracked*>(l.GetElement(1))->value, 5);
        EXPECT_EQ(l.size(), 2u);
        // Setting an element from itself copies it before the old node goes.
        l.SetElement(0, nullptr, l.GetElement(0), nullptr);
        EXPECT_EQ(l.front().value, 1);
        l.SetElement(0, nullptr, nullptr, nullptr);
        EXPECT_EQ(l.front().value, -1);
    }
    EXPECT_EQ(ListTracked::sLive, 0);
}

TEST(List, ElementNamesAndIteratorNames)
{
    List<int> l{4, 5, 6};
    EXPECT_STREQ(l.GetElementName(3).c_str(), "3");
    ContainerIterator it;
    l.AllocateIterator(it);
    std::vector<std::string> names;
    std::vector<int> values;
    do
    {
        names.push_back(l.GetIteratorElementName(it).c_str());
        values.push_back(*static_cast<int*>(l.GetIteratorElement(it)));
    } while (l.IteratorNext(it));
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(values, (std::vector<int>{4, 5, 6}));
    EXPECT_TRUE(l.IteratorAtEnd(it));
    EXPECT_STREQ(l.GetIteratorElementName(it).c_str(), "3"); // the end names the count
    EXPECT_EQ(l.GetIteratorElement(it), nullptr);
    EXPECT_EQ(l.GetIteratorKey(it), nullptr);

    // The chain is circular: from the end the iterator moves on to the first element.
    EXPECT_TRUE(l.IteratorNext(it));
    EXPECT_EQ(*static_cast<int*>(l.GetIteratorElement(it)), 4);
    l.ResetIterator(it);
    EXPECT_FALSE(l.IteratorAtEnd(it));
    it.mpfnRelease(it.mpState);

    List<int> empty;
    empty.AllocateIterator(it);
    EXPECT_TRUE(empty.IteratorAtEnd(it));
    EXPECT_FALSE(empty.IteratorNext(it));
    it.mpfnRelease(it.mpState);
}

TEST(List, ResizeIsRefusedAndClearNotifiesPerElement)
{
    int calls = 0;
    List<int> l{1, 2, 3};
    l.mModifiedCallbacks.AddCallback(new CountingListener(&calls));
    EXPECT_FALSE(l.Resize(10));
    EXPECT_FALSE(l.ResizeAndNotify(10));
    EXPECT_EQ(l.GetSize(), 3);
    EXPECT_EQ(calls, 0);
    l.ClearAndNotify();
    EXPECT_TRUE(l.empty());
    EXPECT_EQ(calls, 4);
}

TEST(List, CopiesCarryElementsOnly)
{
    int calls = 0;
    List<String> source{String("x"), String("a text longer than the inline buffer")};
    source.mModifiedCallbacks.AddCallback(new CountingListener(&calls));
    source.mbScriptLocked = true;

    alignas(List<String>) unsigned char raw[sizeof(List<String>)];
    Describe<List<String>>()->CopyConstruct(raw, &source);
    auto* copy = reinterpret_cast<List<String>*>(raw);
    ASSERT_EQ(copy->size(), 2u);
    EXPECT_STREQ(copy->back().c_str(), "a text longer than the inline buffer");
    EXPECT_TRUE(copy->mModifiedCallbacks.IsEmpty());
    EXPECT_FALSE(copy->mbScriptLocked);
    Describe<List<String>>()->Destroy(copy);

    List<String> moved(std::move(source));
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_TRUE(source.empty());
    EXPECT_FALSE(moved.mbScriptLocked);
    EXPECT_EQ(source.mModifiedCallbacks.Count(), 1);
    source.mbScriptLocked = false;

    void* made = Describe<List<List<Symbol>>>()->New();
    ASSERT_NE(made, nullptr);
    static_cast<List<List<Symbol>>*>(made)->AddElement(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(static_cast<List<List<Symbol>>*>(made)->size(), 1u);
    Describe<List<List<Symbol>>>()->Delete(made);
}

TEST(List, NodesComeFromTheSizeClassPoolOfTheirSize)
{
    using Node = std::_List_node<Symbol>;
    ObjectPool* pool = FindPoolForSize(sizeof(Node));
    ASSERT_NE(pool, nullptr);
    const uint64_t before = pool->GetUsedBytes();
    {
        List<Symbol> l;
        for (int i = 0; i < 6; ++i)
            l.AddElement(i, nullptr, nullptr, nullptr);
        EXPECT_EQ(pool->GetUsedBytes() - before, 6u * pool->GetElementSize());
        l.RemoveElement(2);
        EXPECT_EQ(pool->GetUsedBytes() - before, 5u * pool->GetElementSize());
    }
    EXPECT_EQ(pool->GetUsedBytes(), before);
}
