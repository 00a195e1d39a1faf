#include <cstring>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "containers/DCArray.h"
#include "containers/Deque.h"
#include "containers/List.h"
#include "containers/Map.h"
#include "containers/SArray.h"
#include "containers/Set.h"
#include "core/hashing/CRC.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/ContainerRegistrationTable.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "support/MetaTestSupport.h"

namespace
{
// An element whose state CRC sets every bit, answers a chosen code and counts preloads.
struct DescribedProbe
{
    int32_t mCode = 1;
};
std::vector<const DescribedProbe*> gPreloaded;

int32_t ProbeStateCrc(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    static_cast<MetaOperationStateCrc*>(pUserData)->mCrc = 0xFFFFFFFFu;
    return static_cast<DescribedProbe*>(pObj)->mCode;
}

int32_t ProbePreload(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    gPreloaded.push_back(static_cast<DescribedProbe*>(pObj));
    return eMetaOp_Fail;
}
} // namespace

template <>
struct MetaTypeDescriber<DescribedProbe>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaOperationDescription sOps[2];
        d->Initialize("Probe");
        d->mClassSize = sizeof(DescribedProbe);
        d->mpVTable = &MetaDetail::ObjectFunctionsOf<DescribedProbe>::kTable;
        sOps[0] = {eMetaOpId_StateCrc, &ProbeStateCrc, nullptr};
        sOps[1] = {eMetaOpId_PreloadReferences, &ProbePreload, nullptr};
        d->AddOperation(&sOps[0]);
        d->AddOperation(&sOps[1]);
    }
};

namespace
{
class ContainerDescriptionTest : public MetaTypesTest
{
};

TEST_F(ContainerDescriptionTest, FamiliesCarryTheirMembersFlagsAndOperations)
{
    struct Case
    {
        MetaClassDescription* d;
        uint32_t flags;
        std::vector<std::string> members;
        std::vector<int32_t> ops;
        int32_t size;
    };
    const Case cases[] = {
        {GetMetaClassDescription<DCArray<String>>(),
         0x100,
         {"Baseclass_ContainerInterface", "mSize", "mCapacity"},
         {15, 9, 10, 23, 54},
         static_cast<int32_t>(sizeof(DCArray<String>))},
        {GetMetaClassDescription<Map<String, float>>(),
         0x100,
         {"Baseclass_ContainerInterface"},
         {15, 9},
         static_cast<int32_t>(sizeof(Map<String, float>))},
        {GetMetaClassDescription<Set<Symbol>>(),
         0x100,
         {"Baseclass_ContainerInterface"},
         {9},
         static_cast<int32_t>(sizeof(Set<Symbol>))},
        {GetMetaClassDescription<List<int>>(),
         0x100,
         {"Baseclass_ContainerInterface"},
         {9, 15},
         static_cast<int32_t>(sizeof(List<int>))},
        {GetMetaClassDescription<Deque<int>>(),
         0,
         {"Baseclass_ContainerInterface"},
         {9},
         static_cast<int32_t>(sizeof(Deque<int>))},
        {GetMetaClassDescription<SArray<float, 3>>(), 0, {}, {}, static_cast<int32_t>(sizeof(SArray<float, 3>))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.d->GetName().c_str());
        EXPECT_EQ(c.d->mFlags & ~static_cast<uint32_t>(MetaClassDescription::eFlag_Initialised), c.flags);
        EXPECT_EQ(MemberNames(c.d), c.members);
        EXPECT_EQ(OperationIds(c.d), c.ops);
        EXPECT_EQ(c.d->mClassSize, c.size);
        if (c.d->mpFirstMember)
        {
            EXPECT_EQ(c.d->mpFirstMember->mFlags, MetaMemberDescription::eFlag_BaseClass);
            EXPECT_EQ(c.d->mpFirstMember->mpMemberDesc, GetMetaClassDescription<ContainerInterface>());
        }
    }
    // The base member points at the ContainerInterface part of a multiply-derived container.
    Map<String, float> m;
    MetaClassDescription* d = GetMetaClassDescription<Map<String, float>>();
    EXPECT_EQ(d->CastToBase(&m, GetMetaClassDescription<ContainerInterface>()), static_cast<ContainerInterface*>(&m));
    DCArray<int> a;
    MetaMemberDescription* size = GetMetaClassDescription<DCArray<int>>()->FindMember("mSize");
    EXPECT_EQ(reinterpret_cast<char*>(&a) + size->mOffset, reinterpret_cast<char*>(&a.mSize));
    EXPECT_EQ(size->mpMemberDesc, GetMetaClassDescription<int>());
    // Element descriptions: int elements report "int32"; counted pointers share Ptr<PtrBase>.
    EXPECT_EQ(a.GetContainerDataClassDescription(), GetMetaClassDescription<int>());
    DCArray<Ptr<PtrBase>> pointers;
    EXPECT_EQ(pointers.GetContainerDataClassDescription(), GetMetaClassDescription<Ptr<PtrBase>>());
}

TEST_F(ContainerDescriptionTest, ObjectFunctionsMakeAndCopyContainers)
{
    MetaClassDescription* d = GetMetaClassDescription<Map<String, float>>();
    auto* made = static_cast<Map<String, float>*>(d->New());
    ASSERT_NE(made, nullptr);
    (*made)[String("a")] = 1.0f;
    alignas(Map<String, float>) unsigned char storage[sizeof(Map<String, float>)];
    d->CopyConstruct(storage, made);
    auto* copy = reinterpret_cast<Map<String, float>*>(storage);
    EXPECT_EQ(copy->size(), 1u);
    d->Destroy(copy);
    d->Delete(made);
    d->Construct(nullptr);
}

TEST_F(ContainerDescriptionTest, RegistrationTableNamesMatchTheDescriptions)
{
    // The stored names of the start-up rows in registration order: the rows of the first list,
    // then the instantiations that joined it.
    const char* const kNames[] = {
        "DCArray<bool>",
        "DCArray<Color>",
        "DCArray<DCArray<String>>",
        "DCArray<float>",
        "DCArray<Map<String,String,less<String>>>",
        "DCArray<int>",
        "DCArray<String>",
        "DCArray<Symbol>",
        "DCArray<unsignedchar>",
        "DCArray<Vector3>",
        "List<bool>",
        "List<Color>",
        "List<DCArray<String>>",
        "List<List<Symbol>>",
        "List<float>",
        "List<Map<String,String,less<String>>>",
        "List<int>",
        "List<String>",
        "List<unsignedint>",
        "List<Vector3>",
        "Map<String,DCArray<unsignedchar>,less<String>>",
        "Map<DlgObjID,int,DlgObjIDLess>",
        "Map<int,int,less<int>>",
        "Map<int,String,less<int>>",
        "Map<int,Symbol,less<int>>",
        "Map<String,bool,less<String>>",
        "Map<String,float,less<String>>",
        "Map<String,int,less<String>>",
        "Map<String,Map<String,DCArray<String>,less<String>>,less<String>>",
        "Map<String,Set<String,less<String>>,less<String>>",
        "Map<String,Set<Symbol,less<Symbol>>,less<String>>",
        "Map<String,String,less<String>>",
        "Map<Symbol,bool,less<Symbol>>",
        "Map<Symbol,int,less<Symbol>>",
        "Map<Symbol,Symbol,less<Symbol>>",
        "Map<Symbol,String,less<Symbol>>",
        "Map<String,DCArray<String>,less<String>>",
        "Map<String,Vector3,less<String>>",
        "Map<unsignedint,Set<Symbol,less<Symbol>>,less<unsignedint>>",
        "Map<Symbol,Map<Symbol,int,less<Symbol>>,less<Symbol>>",
        "Map<String,Set<Symbol,less<Symbol>>,StringCompareCaseInsensitive>",
        "Set<Symbol,less<Symbol>>",
        "Set<int,less<int>>",
        "Set<String,less<String>>",
        "DCArray<unsignedint>",
        "DCArray<unsignedshort>",
        "DCArray<unsigned__int64>",
        "DCArray<Vector2>",
        "List<Symbol>",
        "Set<String,StringCompareCaseInsensitive>",
        "Deque<int>",
        "SArray<float,3>",
        "SArray<float,9>",
        "SArray<int,3>",
        "SArray<int,4>",
        "SArray<unsignedint,3>",
        "Map<unsignedint,unsignedint,less<unsignedint>>",
        "SArray<TRange<float>,3>",
        "DCArray<Transform>",
        "Set<unsignedint,less<unsignedint>>",
    };
    size_t count = 0;
    const ContainerDescriptionGetter* getters = GetContainerRegistrationTable(count);
    ASSERT_EQ(count, std::size(kNames));
    for (size_t i = 0; i < count; ++i)
        EXPECT_STREQ(getters[i]()->GetName().c_str(), kNames[i]) << "row " << i;
    RegisterContainerTypes();
    RegisterContainerTypes();
    EXPECT_EQ(FindMetaClassDescription(Symbol("Set<String,less<String>>")), (GetMetaClassDescription<Set<String>>()));
}

template <class C>
bool Equal(C& a, C& b)
{
    MetaOperationEquivalence record{false, &b};
    EXPECT_EQ(PerformMetaOperation(&a, GetMetaClassDescription<C>(), nullptr, eMetaOpId_Equivalence,
                                   &MetaOperation_Equivalence_Default, &record),
              eMetaOp_Succeed);
    return record.mbEqual;
}

TEST_F(ContainerDescriptionTest, Equivalence)
{
    DCArray<int> a, b;
    EXPECT_TRUE(Equal(a, b));
    a.Push(1);
    EXPECT_FALSE(Equal(a, b));
    b.Push(1);
    EXPECT_TRUE(Equal(a, b));
    a.Push(2);
    b.Push(3);
    EXPECT_FALSE(Equal(a, b));

    DCArray<DCArray<String>> nestedA, nestedB;
    nestedA.AddDefault()->Push(String("x"));
    nestedB.AddDefault()->Push(String("x"));
    EXPECT_TRUE(Equal(nestedA, nestedB));
    nestedB[0].Push(String("y"));
    EXPECT_FALSE(Equal(nestedA, nestedB));

    Map<String, float> ma, mb;
    ma[String("a")] = 1;
    mb[String("a")] = 1;
    EXPECT_TRUE(Equal(ma, mb));
    mb[String("a")] = 2;
    EXPECT_FALSE(Equal(ma, mb));
    mb.clear();
    mb[String("b")] = 1;
    EXPECT_FALSE(Equal(ma, mb));

    List<Symbol> la, lb;
    la.push_back(Symbol("s"));
    lb.push_back(Symbol("s"));
    EXPECT_TRUE(Equal(la, lb));
    lb.push_back(Symbol("t"));
    EXPECT_FALSE(Equal(la, lb));

    Set<String> sa, sb;
    sa.insert(String("q"));
    sb.insert(String("q"));
    EXPECT_TRUE(Equal(sa, sb));
    sb.insert(String("r"));
    EXPECT_FALSE(Equal(sa, sb));

    Deque<int> da, db;
    da.push_back(4);
    db.push_back(5);
    EXPECT_FALSE(Equal(da, db));

    // Counted pointers compare by identity.
    int x = 0, y = 0;
    DCArray<void*> pa, pb;
    pa.Push(&x);
    pb.Push(&y);
    EXPECT_FALSE(Equal(pa, pb));
}

template <class C>
uint32_t Crc(C& c, int32_t expectedResult = eMetaOp_Succeed, uint32_t start = 0)
{
    MetaOperationStateCrc crc;
    crc.mCrc = start;
    EXPECT_EQ(PerformMetaOperation(&c, GetMetaClassDescription<C>(), nullptr, eMetaOpId_StateCrc,
                                   &MetaOperation_StateCrc_Default, &crc),
              expectedResult);
    return crc.mCrc;
}

TEST_F(ContainerDescriptionTest, StateCrcValues)
{
    DCArray<int> empty;
    EXPECT_EQ(Crc(empty, eMetaOp_Succeed, 1234), 1234u);
    DCArray<int> one;
    one.Push(1);
    EXPECT_EQ(Crc(one), 0x99F8B87Au);
    one.Push(2);
    EXPECT_EQ(Crc(one), 0x1134B893u);
    List<int> list;
    list.push_back(1);
    list.push_back(2);
    EXPECT_EQ(Crc(list), 0x0381177Cu);
    DCArray<int> swapped;
    swapped.Push(2);
    swapped.Push(1);
    EXPECT_NE(Crc(swapped), Crc(one));

    Map<String, float> map;
    map[String("b")] = 2.0f;
    map[String("a")] = 1.0f;
    const float one_f = 1.0f, two_f = 2.0f;
    uint32_t expected = CRC32(0, "a", 1);
    expected = CRC32(expected, &one_f, 4);
    expected = CRC32(expected, "b", 1);
    expected = CRC32(expected, &two_f, 4);
    EXPECT_EQ(Crc(map), expected);

    // The add after an element wraps.
    DCArray<DescribedProbe> probes;
    probes.AddDefault();
    EXPECT_EQ(Crc(probes), 0u);
    // An element answering 2: an array reports failure, a list does not.
    probes[0].mCode = eMetaOp_Skipped;
    Crc(probes, eMetaOp_Fail);
    List<DescribedProbe> probeList;
    probeList.push_back(DescribedProbe{eMetaOp_Skipped});
    Crc(probeList, eMetaOp_Succeed);
}

TEST_F(ContainerDescriptionTest, StateCrcOfSetsAndDequesUsesTheElementsThemselves)
{
    // Two sets of equal strings held at different addresses give the same CRC: the characters
    // count, not the string objects' bytes.
    Set<String> a, b;
    a.insert(String("a long string that lives on the heap"));
    b.insert(String("a long string that lives on the heap"));
    EXPECT_EQ(Crc(a), Crc(b));
    EXPECT_EQ(Crc(a), CRC32(0, "a long string that lives on the heap", 36));
    Set<unsigned long> wide, wider;
    wide.insert(0x100000000ull);
    wider.insert(0x200000000ull);
    EXPECT_NE(Crc(wide), Crc(wider)); // all eight bytes count
    Set<void*> pointers;
    int x;
    pointers.insert(&x);
    EXPECT_EQ(Crc(pointers), 0u); // pointers add nothing
    Deque<int> deque;
    deque.push_back(1);
    EXPECT_EQ(Crc(deque), 0x99F8B879u);
    EXPECT_EQ(GetMetaClassDescription<Deque<int>>()->GetOperation(eMetaOpId_StateCrc), nullptr);
    EXPECT_EQ(GetMetaClassDescription<Set<String>>()->GetOperation(eMetaOpId_StateCrc), nullptr);
    // Counted pointers add nothing; an array of them adds only its 1 per element.
    DCArray<Ptr<PtrBase>> counted;
    counted.AddDefault();
    EXPECT_EQ(Crc(counted), 1u);
}

TEST_F(ContainerDescriptionTest, PreloadReachesEveryElement)
{
    DCArray<DescribedProbe> probes;
    probes.AddDefault();
    probes.AddDefault();
    probes.AddDefault();
    gPreloaded.clear();
    MetaOperationPreloadReferences preload{1.0f};
    EXPECT_EQ(PerformMetaOperation(&probes, GetMetaClassDescription<DCArray<DescribedProbe>>(), nullptr,
                                   eMetaOpId_PreloadReferences, &MetaOperation_PreloadReferences_Default, &preload),
              eMetaOp_Succeed);
    ASSERT_EQ(gPreloaded.size(), 3u);
    EXPECT_EQ(gPreloaded[0], &probes[0]);
    EXPECT_EQ(gPreloaded[2], &probes[2]);

    DCArray<DCArray<DescribedProbe>> nested;
    nested.AddDefault()->AddDefault();
    nested.AddDefault()->AddDefault();
    gPreloaded.clear();
    EXPECT_EQ(PerformMetaOperation(&nested, GetMetaClassDescription<DCArray<DCArray<DescribedProbe>>>(), nullptr,
                                   eMetaOpId_PreloadReferences, &MetaOperation_PreloadReferences_Default, &preload),
              eMetaOp_Succeed);
    EXPECT_EQ(gPreloaded.size(), 2u);

    DCArray<DescribedProbe> none;
    gPreloaded.clear();
    EXPECT_EQ(PerformMetaOperation(&none, GetMetaClassDescription<DCArray<DescribedProbe>>(), nullptr,
                                   eMetaOpId_PreloadReferences, &MetaOperation_PreloadReferences_Default, &preload),
              eMetaOp_Succeed);
    EXPECT_TRUE(gPreloaded.empty());

    List<DescribedProbe> list;
    list.push_back(DescribedProbe{});
    EXPECT_EQ(PerformMetaOperation(&list, GetMetaClassDescription<List<DescribedProbe>>(), nullptr,
                                   eMetaOpId_PreloadReferences, &MetaOperation_PreloadReferences_Default, &preload),
              eMetaOp_Skipped);
    EXPECT_TRUE(gPreloaded.empty());
}
} // namespace
