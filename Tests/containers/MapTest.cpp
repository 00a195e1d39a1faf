#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "containers/ContainerInterface.h"
#include "containers/ContainerTestUtil.h"
#include "containers/Map.h"
#include "containers/StringCompareCaseInsensitive.h"
#include "core/memory/ObjectPool.h"
#include "core/object/FunctionBase.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

namespace
{
using ContainerTest::CountingListener;
using ContainerTest::Describe;

// Value whose assignment can be made to throw, to check that no exception leaves the generic
// operations.
struct Touchy
{
    static inline bool sThrowOnAssign = false;
    Touchy() = default;
    Touchy(const Touchy&) = default;
    Touchy& operator=(const Touchy& o)
    {
        if (sThrowOnAssign)
            throw std::length_error("too long");
        value = o.value;
        return *this;
    }
    int value = 0;
};

Map<int, int> MakeIntMap()
{
    Map<int, int> m;
    m[30] = 300;
    m[10] = 100;
    m[20] = 200;
    return m;
}

std::vector<int> Keys(const Map<int, int>& m)
{
    std::vector<int> out;
    for (const auto& entry : m)
        out.push_back(entry.first);
    return out;
}

std::vector<std::string> Names(const ContainerInterface& c)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < c.GetSize(); ++i)
        out.push_back(c.GetElementName(i).c_str());
    return out;
}
} // namespace

TEST(Map, ContainerInterfaceSitsAtTheObjectStart)
{
    Map<int, int> m;
    EXPECT_EQ(static_cast<void*>(static_cast<ContainerInterface*>(&m)), static_cast<void*>(&m));
    EXPECT_EQ(m.GetObjectPointer(), static_cast<void*>(&m));
    EXPECT_TRUE(m.IsKeyed());
    EXPECT_TRUE(m.AlwaysTrue());
}

TEST(Map, IndexWalkAddressesEntriesInKeyOrder)
{
    struct Case
    {
        int32_t index;
        bool present;
        int key;
        int value;
    };
    const Case cases[] = {
        {-5, true, 10, 100}, {-1, true, 10, 100}, {0, true, 10, 100}, {1, true, 20, 200},
        {2, true, 30, 300},  {3, false, 0, 0},    {100, false, 0, 0},
    };
    Map<int, int> m = MakeIntMap();
    ContainerInterface& c = m;
    for (const Case& tc : cases)
    {
        SCOPED_TRACE(tc.index);
        void* value = c.GetElement(tc.index);
        const void* key = c.GetKey(tc.index);
        if (!tc.present)
        {
            EXPECT_EQ(value, nullptr);
            EXPECT_EQ(key, nullptr);
            EXPECT_TRUE(c.GetElementName(tc.index).empty());
            continue;
        }
        ASSERT_NE(value, nullptr);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(*static_cast<int*>(value), tc.value);
        EXPECT_EQ(*static_cast<const int*>(key), tc.key);
        EXPECT_EQ(value, &m[tc.key]); // the entry itself, not a copy
    }
}

TEST(Map, EmptyMapHasNoElementAtAnyIndex)
{
    Map<int, int> m;
    for (int32_t i : {-1, 0, 1})
    {
        EXPECT_EQ(m.GetElement(i), nullptr);
        EXPECT_EQ(m.GetKey(i), nullptr);
    }
    EXPECT_EQ(m.GetSize(), 0);
}

TEST(Map, StringKeysOrderByUnsignedBytesShorterFirst)
{
    Map<String, int> m;
    for (const char* key : {"b", "ab", "a", "B", "\xC3\xA9"})
        m[String(key)] = 1;
    std::vector<std::string> order;
    for (const auto& entry : m)
        order.push_back(entry.first.c_str());
    EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "ab", "b", "\xC3\xA9"}));
}

TEST(Map, CaseInsensitiveKeysAreOneKeyAndKeepTheFirstSpelling)
{
    Map<String, int, StringCompareCaseInsensitive> m;
    m[String("Hero")] = 1;
    m[String("HERO")] = 2;
    m[String("hero")] = 3;
    m[String("h\xC3\x89ro")] = 4; // bytes at or above 0x80 are not folded
    m[String("h\xC3\xA9ro")] = 5;
    ASSERT_EQ(m.size(), 3u);
    EXPECT_STREQ(m.begin()->first.c_str(), "Hero");
    EXPECT_EQ(m.begin()->second, 3);
    EXPECT_EQ(m.count(String("hErO")), 1u);
}

TEST(Map, VoidPointerKeysHaveNoNames)
{
    int a = 0, b = 0;
    Map<void*, bool> m;
    m[&a] = true;
    m[&b] = false;
    EXPECT_EQ(Names(m), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(m.GetContainerKeyClassDescription(), GetMetaClassDescription<void*>());
}

TEST(Map, DescriptionsAreThoseOfKeyAndValue)
{
    Map<Symbol, String> m;
    EXPECT_EQ(m.GetContainerDataClassDescription(), GetMetaClassDescription<String>());
    EXPECT_EQ(m.GetContainerKeyClassDescription(), GetMetaClassDescription<Symbol>());
    Map<int, Ptr<PtrBase>> pointers;
    EXPECT_EQ(pointers.GetContainerDataClassDescription(), GetMetaClassDescription<Ptr<PtrBase>>());
    using SymbolToString = Map<Symbol, String>;
    EXPECT_EQ(m.GetMetaClassDescription(), GetMetaClassDescription<SymbolToString>());
}

TEST(Map, RemoveElementByIndex)
{
    struct Case
    {
        int32_t index;
        std::vector<int> keysAfter;
    };
    const Case cases[] = {
        {-1, {10, 20, 30}}, {3, {10, 20, 30}}, {0, {20, 30}}, {2, {10, 20}}, {1, {10, 30}},
    };
    for (const Case& tc : cases)
    {
        SCOPED_TRACE(tc.index);
        Map<int, int> m = MakeIntMap();
        m.RemoveElement(tc.index);
        EXPECT_EQ(Keys(m), tc.keysAfter);
    }
    Map<int, int> empty;
    empty.RemoveElement(0);
    EXPECT_TRUE(empty.empty());
}

TEST(Map, SetElementFindsOrInsertsByKeyIgnoringTheIndex)
{
    Map<int, int> m = MakeIntMap();
    const int missingKey = 15, presentKey = 20, newValue = 7;
    m.SetElement(99, &missingKey, nullptr, nullptr); // missing key, null value: default value
    ASSERT_EQ(m.count(15), 1u);
    EXPECT_EQ(m[15], 0);
    m.SetElement(-4, &presentKey, &newValue, nullptr); // present key: overwritten
    EXPECT_EQ(m[20], 7);
    EXPECT_EQ(m.size(), 4u);
    m.SetElement(0, nullptr, &newValue, nullptr); // no key: nothing to find
    EXPECT_EQ(m.size(), 4u);
}

TEST(Map, AddElementNotifiesOnceAndTheWrapperOnceMore)
{
    int calls = 0;
    Map<int, int> m;
    m.mModifiedCallbacks.AddCallback(new CountingListener(&calls));
    const int key = 4, value = 40;
    m.AddElement(0, &key, &value, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m[4], 40);
    m.AddElementAndNotify(0, &key, nullptr, nullptr);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(m[4], 0);
    m.SetElement(0, &key, &value, nullptr);
    EXPECT_EQ(calls, 3); // SetElement alone notifies nobody
}

TEST(Map, ClearElementsRemovesFromTheLastAndNotifiesPerEntry)
{
    int calls = 0;
    Map<int, int> m = MakeIntMap();
    m.mModifiedCallbacks.AddCallback(new CountingListener(&calls));
    m.ClearElements();
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(calls, 3);
    m.ClearAndNotify();
    EXPECT_EQ(calls, 4);
}

TEST(Map, ResizeIsRefused)
{
    Map<int, int> m = MakeIntMap();
    EXPECT_FALSE(m.Resize(10));
    EXPECT_FALSE(m.ResizeAndNotify(0));
    EXPECT_EQ(m.GetSize(), 3);
}

TEST(Map, IteratorWalksEntriesAndStaysAtTheEnd)
{
    Map<int, int> m = MakeIntMap();
    ContainerIterator it;
    m.AllocateIterator(it);
    ASSERT_NE(it.mpState, nullptr);
    ASSERT_NE(it.mpfnRelease, nullptr);
    std::vector<int> keys, values;
    do
    {
        ASSERT_FALSE(m.IteratorAtEnd(it));
        keys.push_back(*static_cast<const int*>(m.GetIteratorKey(it)));
        values.push_back(*static_cast<int*>(m.GetIteratorElement(it)));
    } while (m.IteratorNext(it));
    EXPECT_EQ(keys, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(values, (std::vector<int>{100, 200, 300}));
    EXPECT_TRUE(m.IteratorAtEnd(it));
    EXPECT_FALSE(m.IteratorNext(it));
    EXPECT_TRUE(m.IteratorAtEnd(it));
    EXPECT_EQ(m.GetIteratorElement(it), nullptr);
    EXPECT_EQ(m.GetIteratorKey(it), nullptr);

    m.ResetIterator(it); // frees the old cell, starts again
    EXPECT_EQ(*static_cast<const int*>(m.GetIteratorKey(it)), 10);
    it.mpfnRelease(it.mpState);

    Map<int, int> empty;
    ContainerIterator emptyIt;
    empty.AllocateIterator(emptyIt);
    EXPECT_TRUE(empty.IteratorAtEnd(emptyIt));
    emptyIt.mpfnRelease(emptyIt.mpState);
}

TEST(Map, CopiesCarryEntriesButNotCallbacksOrLock)
{
    int calls = 0;
    Map<int, int> source = MakeIntMap();
    source.mModifiedCallbacks.AddCallback(new CountingListener(&calls));
    source.mbScriptLocked = true;

    Map<int, int> copy(source);
    EXPECT_EQ(Keys(copy), Keys(source));
    EXPECT_TRUE(copy.mModifiedCallbacks.IsEmpty());
    EXPECT_FALSE(copy.mbScriptLocked);

    alignas(Map<int, int>) unsigned char raw[sizeof(Map<int, int>)];
    Describe<Map<int, int>>()->CopyConstruct(raw, &source);
    auto* constructed = reinterpret_cast<Map<int, int>*>(raw);
    EXPECT_EQ(Keys(*constructed), Keys(source));
    EXPECT_TRUE(constructed->mModifiedCallbacks.IsEmpty());
    EXPECT_FALSE(constructed->mbScriptLocked);
    Describe<Map<int, int>>()->Destroy(constructed);

    // Assignment replaces the entries and leaves the target's own ring and flag.
    int targetCalls = 0;
    Map<int, int> target;
    target[99] = 1;
    target.mModifiedCallbacks.AddCallback(new CountingListener(&targetCalls));
    target.mbScriptLocked = true;
    target = source;
    EXPECT_EQ(Keys(target), Keys(source));
    EXPECT_EQ(target.mModifiedCallbacks.Count(), 1);
    EXPECT_TRUE(target.mbScriptLocked);
    EXPECT_EQ(targetCalls, 0);
    target.mbScriptLocked = false;
    source.mbScriptLocked = false;
}

TEST(Map, MoveTakesEveryEntryAndLeavesTheSourceEmpty)
{
    Map<String, String> source;
    source[String("a long key beyond the inline text")] = String("value");
    source.mbScriptLocked = true;
    const String* keyAddress = &source.begin()->first;

    Map<String, String> moved(std::move(source));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(&moved.begin()->first, keyAddress); // the node itself moved over
    EXPECT_TRUE(source.empty());
    EXPECT_TRUE(source.mbScriptLocked);
    EXPECT_FALSE(moved.mbScriptLocked);
    source.mbScriptLocked = false;
}

TEST(Map, ObjectFunctionsMakeEmptyMaps)
{
    void* obj = Describe<Map<Symbol, int>>()->New();
    ASSERT_NE(obj, nullptr);
    auto* m = static_cast<Map<Symbol, int>*>(obj);
    EXPECT_TRUE(m->empty());
    (*m)[Symbol("x")] = 1;
    Describe<Map<Symbol, int>>()->Delete(obj);

    alignas(Map<Symbol, int>) unsigned char raw[sizeof(Map<Symbol, int>)];
    Describe<Map<Symbol, int>>()->Construct(raw);
    auto* inPlace = reinterpret_cast<Map<Symbol, int>*>(raw);
    EXPECT_EQ(inPlace->GetSize(), 0);
    Describe<Map<Symbol, int>>()->Destroy(inPlace);
    Describe<Map<Symbol, int>>()->Construct(nullptr); // nothing happens
    Describe<Map<Symbol, int>>()->CopyConstruct(nullptr, inPlace);
}

TEST(Map, EntryForReadInsertsOnlyForAKeyThatRead)
{
    Map<Symbol, int> m;
    EXPECT_EQ(m.FindOrInsertForRead(Symbol("broken"), false), nullptr);
    EXPECT_TRUE(m.empty());

    int* value = m.FindOrInsertForRead(Symbol("ok"), true);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 0);
    *value = 5;
    // A key present already (or repeated in a stream) reads into the same entry.
    EXPECT_EQ(m.FindOrInsertForRead(Symbol("ok"), true), value);
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(m.FindOrInsertForRead(Symbol("ok"), false), nullptr);
    EXPECT_EQ(m.size(), 1u);
}

TEST(Map, FailedValueAssignmentIsAFailureNotAnException)
{
    Map<int, Touchy> m;
    const int key = 1;
    Touchy value;
    value.value = 9;
    Touchy::sThrowOnAssign = true;
    EXPECT_NO_THROW(m.SetElement(0, &key, &value, nullptr));
    EXPECT_NO_THROW(m.AddElement(0, &key, nullptr, nullptr));
    Touchy::sThrowOnAssign = false;
    EXPECT_TRUE(m.empty()); // the entry made for the failed assignment is gone again
    m.SetElement(0, &key, &value, nullptr);
    EXPECT_EQ(m[1].value, 9);
}

TEST(Map, EntriesKeepTheirAddressesWhileOthersChange)
{
    Map<int, int> m;
    m[501] = 1;
    int* address = &m[501];
    for (int i = 0; i < 1000; ++i)
        m[i] = i;
    for (int i = 0; i < 1000; i += 2)
        m.erase(i);
    EXPECT_EQ(address, &m[501]);
    EXPECT_EQ(m.size(), 500u);
}

TEST(Map, NodesComeFromTheSizeClassPoolOfTheirSize)
{
    using Node = std::_Rb_tree_node<std::pair<const int, int>>;
    ObjectPool* pool = FindPoolForSize(sizeof(Node));
    ASSERT_NE(pool, nullptr);
    const uint64_t before = pool->GetUsedBytes();
    {
        Map<int, int> m;
        for (int i = 0; i < 10; ++i)
            m[i] = i;
        EXPECT_EQ(pool->GetUsedBytes() - before, 10u * pool->GetElementSize());
        m.erase(3);
        EXPECT_EQ(pool->GetUsedBytes() - before, 9u * pool->GetElementSize());
    }
    EXPECT_EQ(pool->GetUsedBytes(), before);
}

namespace
{
// A key type whose description renders it as "key<n>".
struct NamedKey
{
    int n;
    bool operator<(const NamedKey& o) const { return n < o.n; }
};

int32_t NamedKeyToString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    *static_cast<String*>(pUserData) = String::Format("key%d", static_cast<NamedKey*>(pObj)->n);
    return eMetaOp_Succeed;
}

void RegisterNamedKeyToString()
{
    static MetaOperationDescription op{eMetaOpId_ToString, &NamedKeyToString, nullptr};
    GetMetaClassDescription<NamedKey>()->AddOperation(&op);
}
} // namespace

TEST(Map, ElementNamesComeFromTheKeyTypesToString)
{
    RegisterNamedKeyToString();
    Map<NamedKey, int> m;
    m[NamedKey{2}] = 0;
    m[NamedKey{1}] = 0;
    EXPECT_EQ(Names(m), (std::vector<std::string>{"key1", "key2"}));
    EXPECT_TRUE(m.GetElementName(2).empty());

    ContainerIterator it;
    m.AllocateIterator(it);
    EXPECT_STREQ(m.GetIteratorElementName(it).c_str(), "key1");
    it.mpfnRelease(it.mpState);

    NamedKey a{7}, b{8};
    Map<NamedKey*, int> byPointer;
    byPointer[&a] = 1;
    byPointer[&b] = 2;
    byPointer[nullptr] = 3;
    std::vector<std::string> names = Names(byPointer);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"", "key7", "key8"}));

    // A key type without ToString names its entries with the empty text.
    Map<int16_t, int> unnamed;
    unnamed[3] = 1;
    EXPECT_TRUE(unnamed.GetElementName(0).empty());
}
