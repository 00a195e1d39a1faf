#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/SArray.h"
#include "core/math/TRange.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/ContainerRegistrationTable.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "support/MetaTestSupport.h"

namespace
{
class ContainerInstantiationTest : public MetaTypesTest
{
};

bool HasOperations(MetaClassDescription* d, std::initializer_list<int32_t> ids)
{
    for (int32_t id : ids)
        if (!d->GetOperation(id))
            return false;
    return true;
}

// Every start-up row builds a description of exactly its name and Symbol, among them the
// instantiations that the descriptions of other subsystems' types use as members.
TEST_F(ContainerInstantiationTest, EveryStartUpRowIsNamed)
{
    size_t count = 0;
    const ContainerDescriptionGetter* getters = GetContainerRegistrationTable(count);
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i)
    {
        MetaClassDescription* d = getters[i]();
        ASSERT_TRUE(d->IsInitialised());
        const std::string name = d->GetName().c_str();
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(d->mHash, Symbol(name.c_str()).GetCRC());
        EXPECT_EQ(FindMetaClassDescription(Symbol(name.c_str())), d);
        names.push_back(name);
    }
    for (const char* member : {"DCArray<int>", "DCArray<Symbol>", "Map<String,float,less<String>>",
                               "Map<Symbol,Symbol,less<Symbol>>", "Map<unsignedint,unsignedint,less<unsignedint>>",
                               "Map<int,Symbol,less<int>>", "Map<Symbol,int,less<Symbol>>", "SArray<TRange<float>,3>"})
        EXPECT_NE(std::find(names.begin(), names.end(), member), names.end()) << member;
}

struct KindCase
{
    MetaClassDescription* (*mpGetter)();
    uint32_t mFlags;
    std::vector<std::string> mMembers;
    std::initializer_list<int32_t> mOperations;
};

TEST_F(ContainerInstantiationTest, EachKindHasItsFlagsMembersAndOperations)
{
    const std::vector<std::string> arrayMembers{"Baseclass_ContainerInterface", "mSize", "mCapacity"};
    const std::vector<std::string> treeMembers{"Baseclass_ContainerInterface"};
    const KindCase cases[] = {
        {&GetMetaClassDescription<DCArray<int>>, 0x100, arrayMembers, {15, 9, 10, 23, 54}},
        {&GetMetaClassDescription<DCArray<Symbol>>, 0x100, arrayMembers, {15, 9, 10, 23, 54}},
        {&GetMetaClassDescription<Map<Symbol, int>>, 0x100, treeMembers, {15, 9}},
        {&GetMetaClassDescription<Map<unsigned int, unsigned int>>, 0x100, treeMembers, {15, 9}},
        {&GetMetaClassDescription<Map<int, Symbol>>, 0x100, treeMembers, {15, 9}},
        {&GetMetaClassDescription<SArray<TRange<float>, 3>>, 0, {}, {}},
    };
    for (const KindCase& c : cases)
    {
        MetaClassDescription* d = c.mpGetter();
        SCOPED_TRACE(d->GetName().c_str());
        EXPECT_EQ(d->mFlags & ~uint32_t(MetaClassDescription::eFlag_Initialised), c.mFlags);
        EXPECT_EQ(MemberNames(d), c.mMembers);
        EXPECT_TRUE(HasOperations(d, c.mOperations));
        if (!c.mMembers.empty())
        {
            EXPECT_EQ(d->mpFirstMember->mFlags, 0x10u);
            EXPECT_EQ(d->mpFirstMember->mpMemberDesc, GetMetaClassDescription<ContainerInterface>());
        }
        if (c.mMembers.size() == 3)
        {
            EXPECT_EQ(d->mpFirstMember->mpNextMember->mpMemberDesc, GetMetaClassDescription<int>());
            EXPECT_EQ(d->mpFirstMember->mpNextMember->mFlags, 0u);
        }
    }
    using Ranges = SArray<TRange<float>, 3>;
    using SymbolCounts = Map<Symbol, int>;
    EXPECT_EQ(GetMetaClassDescription<Ranges>()->mClassSize, 24);
    EXPECT_EQ(GetMetaClassDescription<SymbolCounts>()->GetOperation(eMetaOpId_FromString), nullptr);
}

TEST_F(ContainerInstantiationTest, MapElementNamesAndRemovalByIndex)
{
    Map<int, Symbol> names;
    names[4] = Symbol("four");
    names[9] = Symbol("nine");
    ContainerInterface& byIndex = names;
    EXPECT_EQ(byIndex.GetElementName(1), String("9"));
    EXPECT_TRUE(byIndex.GetElementName(2).empty());

    Map<unsigned int, unsigned int> numbers;
    numbers[1] = 10;
    numbers[2] = 20;
    ContainerInterface& numbered = numbers;
    numbered.RemoveElement(-1);
    numbered.RemoveElement(2);
    EXPECT_EQ(numbers.size(), 2u);
    numbered.RemoveElement(0);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers.begin()->first, 2u);
}

TEST_F(ContainerInstantiationTest, MapCopiesThroughItsDescription)
{
    MetaClassDescription* d = GetMetaClassDescription<Map<Symbol, int>>();
    Map<Symbol, int> source;
    source[Symbol("a")] = 1;
    source[Symbol("b")] = 2;
    void* made = d->New();
    ASSERT_NE(made, nullptr);
    d->Destroy(made);
    d->CopyConstruct(made, &source);
    auto* copy = static_cast<Map<Symbol, int>*>(made);
    EXPECT_EQ(copy->size(), 2u);
    MetaOperationEquivalence record{false, &source};
    PerformMetaOperation(made, d, nullptr, eMetaOpId_Equivalence, nullptr, &record);
    EXPECT_TRUE(record.mbEqual);
    d->Delete(made);
}

// Elements are never read from text: an array empties whatever the text, the empty text among
// them; a keyed container never changes.
TEST_F(ContainerInstantiationTest, FromStringEmptiesArraysWhateverTheText)
{
    MetaClassDescription* arrayType = GetMetaClassDescription<DCArray<int>>();
    DCArray<int> values;
    for (int v : {1, 2, 3})
        *values.AddDefault() = v;
    String text("4,5");
    EXPECT_EQ(PerformMetaOperation(static_cast<ContainerInterface*>(&values), arrayType, nullptr, eMetaOpId_FromString,
                                   nullptr, &text),
              1);
    EXPECT_EQ(values.mSize, 0);
    *values.AddDefault() = 6;
    String empty;
    EXPECT_EQ(PerformMetaOperation(static_cast<ContainerInterface*>(&values), arrayType, nullptr, eMetaOpId_FromString,
                                   nullptr, &empty),
              1);
    EXPECT_EQ(values.mSize, 0);

    Map<String, float> weights;
    weights[String("x")] = 1.5f;
    EXPECT_EQ(ContainerFromString(static_cast<ContainerInterface*>(&weights),
                                  GetMetaClassDescription<Map<String, float>>(), nullptr, &empty),
              1);
    EXPECT_EQ(ContainerFromString(static_cast<ContainerInterface*>(&weights),
                                  GetMetaClassDescription<Map<String, float>>(), nullptr, &text),
              1);
    EXPECT_EQ(weights.size(), 1u);
}
} // namespace

#include "containers/Deque.h"
#include "containers/List.h"
#include "containers/Set.h"
#include "containers/StringCompareCaseInsensitive.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

namespace
{
struct NameCase
{
    MetaClassDescription* (*mpGetter)();
    const char* mpName;
};

// Every instantiation compiled once (meta/ContainerInstantiations*.cpp) carries the Windows 64-bit
// spelling of its name, and its Symbol is the hash of that spelling.
TEST_F(ContainerInstantiationTest, CompiledInstantiationsHaveTheirStoredNames)
{
    const NameCase cases[] = {
        {&GetMetaClassDescription<DCArray<bool>>, "DCArray<bool>"},
        {&GetMetaClassDescription<DCArray<int>>, "DCArray<int>"},
        {&GetMetaClassDescription<DCArray<unsigned int>>, "DCArray<unsignedint>"},
        {&GetMetaClassDescription<DCArray<unsigned char>>, "DCArray<unsignedchar>"},
        {&GetMetaClassDescription<DCArray<unsigned short>>, "DCArray<unsignedshort>"},
        {&GetMetaClassDescription<DCArray<unsigned long>>, "DCArray<unsigned__int64>"},
        {&GetMetaClassDescription<DCArray<float>>, "DCArray<float>"},
        {&GetMetaClassDescription<DCArray<String>>, "DCArray<String>"},
        {&GetMetaClassDescription<DCArray<Symbol>>, "DCArray<Symbol>"},
        {&GetMetaClassDescription<DCArray<Color>>, "DCArray<Color>"},
        {&GetMetaClassDescription<DCArray<Vector2>>, "DCArray<Vector2>"},
        {&GetMetaClassDescription<DCArray<Vector3>>, "DCArray<Vector3>"},
        {&GetMetaClassDescription<DCArray<DCArray<String>>>, "DCArray<DCArray<String>>"},
        {&GetMetaClassDescription<List<bool>>, "List<bool>"},
        {&GetMetaClassDescription<List<int>>, "List<int>"},
        {&GetMetaClassDescription<List<unsigned int>>, "List<unsignedint>"},
        {&GetMetaClassDescription<List<float>>, "List<float>"},
        {&GetMetaClassDescription<List<String>>, "List<String>"},
        {&GetMetaClassDescription<List<Symbol>>, "List<Symbol>"},
        {&GetMetaClassDescription<List<Color>>, "List<Color>"},
        {&GetMetaClassDescription<List<Vector3>>, "List<Vector3>"},
        {&GetMetaClassDescription<List<List<Symbol>>>, "List<List<Symbol>>"},
        {&GetMetaClassDescription<List<DCArray<String>>>, "List<DCArray<String>>"},
        {&GetMetaClassDescription<Map<int, int>>, "Map<int,int,less<int>>"},
        {&GetMetaClassDescription<Map<int, String>>, "Map<int,String,less<int>>"},
        {&GetMetaClassDescription<Map<int, Symbol>>, "Map<int,Symbol,less<int>>"},
        {&GetMetaClassDescription<Map<String, bool>>, "Map<String,bool,less<String>>"},
        {&GetMetaClassDescription<Map<String, float>>, "Map<String,float,less<String>>"},
        {&GetMetaClassDescription<Map<String, int>>, "Map<String,int,less<String>>"},
        {&GetMetaClassDescription<Map<String, String>>, "Map<String,String,less<String>>"},
        {&GetMetaClassDescription<Map<String, Vector3>>, "Map<String,Vector3,less<String>>"},
        {&GetMetaClassDescription<Map<Symbol, bool>>, "Map<Symbol,bool,less<Symbol>>"},
        {&GetMetaClassDescription<Map<Symbol, int>>, "Map<Symbol,int,less<Symbol>>"},
        {&GetMetaClassDescription<Map<Symbol, String>>, "Map<Symbol,String,less<Symbol>>"},
        {&GetMetaClassDescription<Map<Symbol, Symbol>>, "Map<Symbol,Symbol,less<Symbol>>"},
        {&GetMetaClassDescription<Map<unsigned int, unsigned int>>, "Map<unsignedint,unsignedint,less<unsignedint>>"},
        {&GetMetaClassDescription<Set<int>>, "Set<int,less<int>>"},
        {&GetMetaClassDescription<Set<String>>, "Set<String,less<String>>"},
        {&GetMetaClassDescription<Set<Symbol>>, "Set<Symbol,less<Symbol>>"},
        {&GetMetaClassDescription<Set<String, StringCompareCaseInsensitive>>,
         "Set<String,StringCompareCaseInsensitive>"},
        {&GetMetaClassDescription<Deque<int>>, "Deque<int>"},
        {&GetMetaClassDescription<SArray<float, 3>>, "SArray<float,3>"},
        {&GetMetaClassDescription<SArray<float, 9>>, "SArray<float,9>"},
        {&GetMetaClassDescription<SArray<int, 3>>, "SArray<int,3>"},
        {&GetMetaClassDescription<SArray<int, 4>>, "SArray<int,4>"},
        {&GetMetaClassDescription<SArray<unsigned int, 3>>, "SArray<unsignedint,3>"},
        {&GetMetaClassDescription<SArray<TRange<float>, 3>>, "SArray<TRange<float>,3>"},
    };
    for (const NameCase& c : cases)
    {
        MetaClassDescription* d = c.mpGetter();
        EXPECT_STREQ(d->GetName().c_str(), c.mpName);
        EXPECT_EQ(d->GetNameSymbol(), Symbol(c.mpName)) << c.mpName;
        EXPECT_EQ(FindMetaClassDescription(Symbol(c.mpName)), d) << c.mpName;
    }
}

// The start-up rows name their descriptions by the same spelling and Symbol.
TEST_F(ContainerInstantiationTest, StartUpRowsHaveTheirSymbols)
{
    size_t count = 0;
    const ContainerDescriptionGetter* getters = GetContainerRegistrationTable(count);
    for (size_t i = 0; i < count; ++i)
    {
        MetaClassDescription* d = getters[i]();
        EXPECT_EQ(d->mHash, Symbol(d->GetName().c_str()).GetCRC()) << d->GetName().c_str();
    }
}
} // namespace
