#include <gtest/gtest.h>

#include <vector>

#include "containers/ContainerTestUtil.h"
#include "containers/SearchElement.h"
#include "containers/Set.h"
#include "containers/StringCompareCaseInsensitive.h"
#include "core/object/DlgObjID.h"
#include "core/object/FunctionBase.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

namespace
{
using ContainerTest::CountingListener;
using ContainerTest::Describe;

std::vector<int> Values(const Set<int>& s)
{
    return std::vector<int>(s.begin(), s.end());
}
} // namespace

TEST(Set, ContainerInterfaceSitsAtTheObjectStartAndIsNotKeyed)
{
    Set<int> s;
    EXPECT_EQ(static_cast<void*>(static_cast<ContainerInterface*>(&s)), static_cast<void*>(&s));
    EXPECT_FALSE(s.IsKeyed());
    EXPECT_EQ(s.GetKey(0), nullptr);
    EXPECT_EQ(s.GetContainerKeyClassDescription(), nullptr);
    EXPECT_EQ(s.GetContainerDataClassDescription(), GetMetaClassDescription<int>());
    Set<Ptr<PtrBase>> pointers;
    EXPECT_EQ(pointers.GetContainerDataClassDescription(), GetMetaClassDescription<Ptr<PtrBase>>());
}

TEST(Set, ElementNamesAreTheIndexWhateverTheSetHolds)
{
    Set<String> empty;
    EXPECT_STREQ(empty.GetElementName(0).c_str(), "0");
    EXPECT_STREQ(empty.GetElementName(7).c_str(), "7");
    EXPECT_STREQ(empty.GetElementName(-2).c_str(), "-2");
}

TEST(Set, IndexWalk)
{
    struct Case
    {
        int32_t index;
        int expected; // -1: no element
    };
    const Case cases[] = {{-3, 1}, {0, 1}, {1, 5}, {2, 9}, {3, -1}, {50, -1}};
    Set<int> s{9, 1, 5};
    for (const Case& tc : cases)
    {
        SCOPED_TRACE(tc.index);
        void* element = s.GetElement(tc.index);
        if (tc.expected < 0)
            EXPECT_EQ(element, nullptr);
        else
        {
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(*static_cast<int*>(element), tc.expected);
        }
    }
    Set<int> empty;
    EXPECT_EQ(empty.GetElement(0), nullptr);
}

TEST(Set, RemoveElement)
{
    struct Case
    {
        int32_t index;
        std::vector<int> after;
    };
    const Case cases[] = {{-1, {1, 5, 9}}, {3, {1, 5, 9}}, {0, {5, 9}}, {2, {1, 5}}};
    for (const Case& tc : cases)
    {
        SCOPED_TRACE(tc.index);
        Set<int> s{1, 5, 9};
        s.RemoveElement(tc.index);
        EXPECT_EQ(Values(s), tc.after);
    }
}

TEST(Set, AddElementInsertsUniqueCopiesWithoutCallbacks)
{
    int calls = 0;
    Set<int> s;
    s.mModifiedCallbacks.AddCallback(new CountingListener(&calls));
    const int three = 3;
    s.AddElement(42, nullptr, &three, nullptr);
    s.AddElement(0, nullptr, &three, nullptr);  // equivalent: nothing changes
    s.AddElement(0, nullptr, nullptr, nullptr); // default element
    EXPECT_EQ(Values(s), (std::vector<int>{0, 3}));
    EXPECT_EQ(calls, 0);
    s.AddElementAndNotify(0, nullptr, &three, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(Set, SetElementChangesNothing)
{
    Set<int> s{1, 2};
    const int value = 7;
    s.SetElement(0, nullptr, &value, nullptr);
    s.SetElement(5, nullptr, nullptr, nullptr);
    EXPECT_EQ(Values(s), (std::vector<int>{1, 2}));
}

TEST(Set, IndexIteratorVisitsEveryElement)
{
    Set<int> s{4, 2, 8};
    ContainerIterator it;
    s.AllocateIterator(it);
    std::vector<int> seen;
    do
        seen.push_back(*static_cast<int*>(s.GetIteratorElement(it)));
    while (s.IteratorNext(it));
    EXPECT_TRUE(s.IteratorAtEnd(it));
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 8}));
    it.mpfnRelease(it.mpState);
}

TEST(Set, ClearElementsNotifiesPerElement)
{
    int calls = 0;
    Set<int> s{1, 2, 3};
    s.mModifiedCallbacks.AddCallback(new CountingListener(&calls));
    s.ClearElements();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(s.Resize(4));
}

TEST(Set, CopyCarriesElementsOnly)
{
    int calls = 0;
    Set<String> source{String("b"), String("a")};
    source.mModifiedCallbacks.AddCallback(new CountingListener(&calls));
    source.mbScriptLocked = true;
    Set<String> copy(source);
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_STREQ(copy.begin()->c_str(), "a");
    EXPECT_TRUE(copy.mModifiedCallbacks.IsEmpty());
    EXPECT_FALSE(copy.mbScriptLocked);

    void* made = Describe<Set<String>>()->New();
    ASSERT_NE(made, nullptr);
    Describe<Set<String>>()->Destroy(made);
    Describe<Set<String>>()->CopyConstruct(made, &source);
    EXPECT_EQ(static_cast<Set<String>*>(made)->size(), 2u);
    Describe<Set<String>>()->Delete(made);
    source.mbScriptLocked = false;
}

TEST(Set, CaseInsensitiveSetKeepsTheFirstSpelling)
{
    Set<String, StringCompareCaseInsensitive> s;
    s.insert(String("Chore"));
    s.insert(String("CHORE"));
    s.insert(String("chorea"));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_STREQ(s.begin()->c_str(), "Chore");
}

TEST(Set, SearchElementsWithEqualTotalsAreOneElement)
{
    SearchElement a{1.0f, 2.0f}, b{2.0f, 1.0f}, c{0.5f, 0.5f}, d{4.0f, 0.0f};
    Set<SearchElement*, SearchElement::Compare> open;
    for (SearchElement* e : {&a, &b, &c, &d})
        open.insert(e);
    ASSERT_EQ(open.size(), 3u);
    auto it = open.begin();
    EXPECT_EQ(*it++, &c); // cheapest first
    EXPECT_EQ(*it++, &a); // b has the same total as a and was not inserted
    EXPECT_EQ(*it, &d);
}

TEST(Set, DlgObjIDsOrderByUnsignedCrc)
{
    const DlgObjID low(Symbol(uint64_t{5})), high(Symbol(uint64_t{0x8000000000000000ull}));
    Set<DlgObjID, DlgObjIDLess> ids;
    ids.insert(high);
    ids.insert(low);
    ids.insert(DlgObjID(Symbol(uint64_t{5})));
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(*ids.begin(), low);
    EXPECT_EQ(*ids.rbegin(), high);

    const DlgObjID null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.mID, Symbol("_*_**_TheEnd_**_*_"));
    EXPECT_FALSE(low.IsNull());
}
