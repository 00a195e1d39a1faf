// The generic container operations as the registered instantiations answer them: what each kind
// reports about its elements and keys, and the index-addressed edits at their edges.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/SArray.h"
#include "containers/Set.h"
#include "containers/StringCompareCaseInsensitive.h"
#include "core/math/Transform.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/ContainerInstantiationTables.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "support/MetaTestSupport.h"

namespace
{
using SetOfUInt = Set<unsigned int, std::less<unsigned int>>;
using SetOfNames = Set<String, StringCompareCaseInsensitive>;
using MapOfSymbolFlags = Map<Symbol, bool, std::less<Symbol>>;

class RegisteredContainerOperationsTest : public MetaTypesTest
{
protected:
    void SetUp() override
    {
        MetaTypesTest::SetUp();
        RegisterContainerInstantiationTables();
    }
};

TEST_F(RegisteredContainerOperationsTest, EachKindReportsItsDescriptionsAndKeys)
{
    DCArray<unsigned short> shorts;
    DCArray<float> floats;
    DCArray<Transform> transforms;
    MapOfSymbolFlags flags;
    SetOfUInt numbers;
    SetOfNames names;
    struct Case
    {
        ContainerInterface* container;
        MetaClassDescription* own;
        MetaClassDescription* element;
        MetaClassDescription* key; // null: not keyed
    };
    const Case cases[] = {
        {&shorts, GetMetaClassDescription<DCArray<unsigned short>>(), GetMetaClassDescription<unsigned short>(),
         nullptr},
        {&floats, GetMetaClassDescription<DCArray<float>>(), GetMetaClassDescription<float>(), nullptr},
        {&transforms, GetMetaClassDescription<DCArray<Transform>>(), GetMetaClassDescription<Transform>(), nullptr},
        {&flags, GetMetaClassDescription<MapOfSymbolFlags>(), GetMetaClassDescription<bool>(),
         GetMetaClassDescription<Symbol>()},
        {&numbers, GetMetaClassDescription<SetOfUInt>(), GetMetaClassDescription<unsigned int>(), nullptr},
        {&names, GetMetaClassDescription<SetOfNames>(), GetMetaClassDescription<String>(), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.own->GetName().c_str());
        EXPECT_EQ(c.container->GetMetaClassDescription(), c.own);
        EXPECT_EQ(c.container->GetContainerDataClassDescription(), c.element);
        EXPECT_EQ(c.container->GetContainerKeyClassDescription(), c.key);
        EXPECT_EQ(c.container->IsKeyed(), c.key != nullptr);
        EXPECT_EQ(c.container->GetSize(), 0);
        // Maps and sets have nothing past their end; arrays give no key.
        EXPECT_EQ(c.container->GetKey(0), nullptr);
        EXPECT_TRUE(c.container->AlwaysTrue());
        // The description's object functions make a container of the same kind.
        void* made = c.own->New();
        ASSERT_NE(made, nullptr);
        c.own->Delete(made);
    }
}

TEST_F(RegisteredContainerOperationsTest, ArrayEditsAtTheEdges)
{
    // Appending with no value gives the element type's default: the identity transform.
    DCArray<Transform> transforms;
    transforms.AddElement(0, nullptr, nullptr, nullptr);
    ASSERT_EQ(transforms.mSize, 1);
    const Transform identity;
    EXPECT_EQ(transforms[0].mRot.w, identity.mRot.w);
    EXPECT_EQ(transforms[0].mRot.x, identity.mRot.x);
    EXPECT_EQ(transforms[0].mTrans.x, identity.mTrans.x);

    // Inserting at 0 moves the old values up.
    DCArray<float> floats;
    for (float v : {1.0f, 2.0f, 3.0f})
        floats.Push(v);
    const float inserted = 9.0f;
    floats.AddElement(0, nullptr, &inserted, nullptr);
    EXPECT_EQ(std::vector<float>(floats.mpStorage, floats.mpStorage + floats.mSize),
              (std::vector<float>{9.0f, 1.0f, 2.0f, 3.0f}));
    EXPECT_STREQ(floats.GetElementName(2).c_str(), "2");

    // Removal: a negative index or one past the end removes nothing; the last index the last.
    DCArray<unsigned short> shorts;
    for (unsigned short v : {10, 20, 30})
        shorts.Push(v);
    shorts.RemoveElement(-1);
    EXPECT_EQ(shorts.mSize, 3);
    shorts.RemoveElement(7);
    shorts.RemoveElement(3);
    EXPECT_EQ(shorts.mSize, 3);
    shorts.RemoveElement(2);
    ASSERT_EQ(shorts.mSize, 2);
    EXPECT_EQ(shorts[1], 20);

    // Resize on an empty array: the count and the capacity are the size asked for.
    DCArray<unsigned short> sized;
    ASSERT_TRUE(sized.Resize(5));
    EXPECT_EQ(sized.mSize, 5);
    EXPECT_EQ(sized.mCapacity, 5);
    EXPECT_FALSE(sized.Resize(-1));
    EXPECT_EQ(sized.mSize, 5);

    // Appends grow the capacity 4, then 8; clearing keeps the storage.
    DCArray<float> grown;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 5; ++i)
    {
        grown.AddElement(grown.mSize, nullptr, nullptr, nullptr);
        capacities.push_back(grown.mCapacity);
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{4, 4, 4, 4, 8}));
    float* storage = grown.mpStorage;
    grown.ClearElements();
    EXPECT_EQ(grown.mSize, 0);
    EXPECT_EQ(grown.mCapacity, 8);
    EXPECT_EQ(grown.mpStorage, storage);
}

TEST_F(RegisteredContainerOperationsTest, TreeEditsAtTheEdges)
{
    // Setting a missing key with no value inserts it with the default, false.
    MapOfSymbolFlags flags;
    const Symbol door("door");
    flags.SetElement(5, &door, nullptr, nullptr);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_FALSE(flags[door]);
    const Symbol window("window");
    const bool yes = true;
    flags.SetElement(0, &window, &yes, nullptr);
    ASSERT_EQ(flags.GetSize(), 2);
    EXPECT_TRUE(flags[window]);
    // Names past the end are empty; removal past the end changes nothing.
    EXPECT_STREQ(flags.GetElementName(2).c_str(), "");
    EXPECT_EQ(flags.GetElement(2), nullptr);
    flags.RemoveElement(7);
    flags.RemoveElement(-1);
    EXPECT_EQ(flags.GetSize(), 2);
    // Keys enumerate in ascending order of their CRC, not in insertion order.
    const Symbol* first = static_cast<const Symbol*>(flags.GetKey(0));
    const Symbol* second = static_cast<const Symbol*>(flags.GetKey(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_LT(first->GetCRC(), second->GetCRC());

    // Sets enumerate in ascending order; inserting a present value or removing past the end
    // changes nothing.
    SetOfUInt numbers;
    for (unsigned int v : {30u, 10u, 20u})
        numbers.AddElement(0, nullptr, &v, nullptr);
    const unsigned int again = 20;
    numbers.AddElement(0, nullptr, &again, nullptr);
    numbers.RemoveElement(7);
    EXPECT_EQ(std::vector<unsigned int>(numbers.begin(), numbers.end()), (std::vector<unsigned int>{10u, 20u, 30u}));
    EXPECT_EQ(*static_cast<unsigned int*>(numbers.GetElement(0)), 10u);
    EXPECT_EQ(numbers.GetElement(3), nullptr);
    numbers.AddElement(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(*numbers.begin(), 0u);
    EXPECT_FALSE(numbers.Resize(2));
}
TEST_F(RegisteredContainerOperationsTest, CopiesThroughTheDescriptionsAreEqualAndIndependent)
{
    size_t count = 0;
    const ContainerInstantiationGetter* rows = GetContainerInstantiationTable(count);
    MetaClassDescription* base = GetMetaClassDescription<ContainerInterface>();
    int containers = 0;
    for (size_t i = 0; i < count; ++i)
    {
        MetaClassDescription* d = rows[i]();
        SCOPED_TRACE(d->GetName().c_str());
        void* source = d->New();
        ASSERT_NE(source, nullptr);
        auto* sourceContainer = static_cast<ContainerInterface*>(d->CastToBase(source, base));
        if (!sourceContainer)
        {
            d->Delete(source);
            continue;
        }
        ++containers;
        // Three default elements; the map's keys are symbols of three names.
        const Symbol keys[] = {Symbol("one"), Symbol("two"), Symbol("three")};
        for (const Symbol& key : keys)
        {
            if (sourceContainer->IsKeyed())
            {
                ASSERT_EQ(sourceContainer->GetContainerKeyClassDescription(), GetMetaClassDescription<Symbol>());
                sourceContainer->SetElement(0, &key, nullptr, nullptr);
            }
            else
            {
                sourceContainer->AddElement(sourceContainer->GetSize(), nullptr, nullptr, nullptr);
            }
        }
        ASSERT_GT(sourceContainer->GetSize(), 0);
        std::vector<unsigned char> storage(static_cast<size_t>(d->mClassSize) + 16);
        void* copy = storage.data() + (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16;
        d->CopyConstruct(copy, source);
        auto* copyContainer = static_cast<ContainerInterface*>(d->CastToBase(copy, base));
        EXPECT_EQ(copyContainer->GetSize(), sourceContainer->GetSize());
        MetaOperationEquivalence same{false, source};
        PerformMetaOperation(copy, d, nullptr, eMetaOpId_Equivalence, &MetaOperation_Equivalence_Default, &same);
        EXPECT_TRUE(same.mbEqual);
        // Emptying the copy leaves the source as it was, and the two now differ.
        copyContainer->ClearElements();
        EXPECT_EQ(copyContainer->GetSize(), 0);
        EXPECT_GT(sourceContainer->GetSize(), 0);
        MetaOperationEquivalence differ{true, source};
        PerformMetaOperation(copy, d, nullptr, eMetaOpId_Equivalence, &MetaOperation_Equivalence_Default, &differ);
        EXPECT_FALSE(differ.mbEqual);
        d->Destroy(copy);
        d->Delete(source);
    }
    EXPECT_EQ(containers, 6); // three arrays, one map, two sets

    // Assigning a map to itself keeps its entries.
    MapOfSymbolFlags flags;
    flags[Symbol("a")] = true;
    flags[Symbol("b")] = false;
    MapOfSymbolFlags& alias = flags;
    flags = alias;
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_TRUE(flags[Symbol("a")]);
}
} // namespace
