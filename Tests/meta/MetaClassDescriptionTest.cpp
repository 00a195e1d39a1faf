#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "containers/ContainerInterface.h"
#include "containers/DCArray.h"
#include "containers/List.h"
#include "containers/Map.h"
#include "containers/SArray.h"
#include "containers/Set.h"
#include "containers/StringCompareCaseInsensitive.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "support/MetaTestSupport.h"

namespace
{
struct ExtensionResource
{
    int32_t mValue = 0;
};
struct FakeSoundData
{
    int32_t mValue = 0;
};
struct BaseA
{
    int32_t a = 1;
};
struct BaseB
{
    int32_t b = 2;
};
struct Derived : BaseA, BaseB
{
    int32_t c = 3;
};
struct Unrelated
{
    int32_t u = 0;
};
struct NoFunctions
{
    int32_t x = 0;
};
struct Counted
{
    int32_t x = 0;
};
std::atomic<int> gCountedBuilds{0};
} // namespace

template <>
struct MetaTypeDescriber<ExtensionResource>
{
    static void Describe(MetaClassDescription* d)
    {
        d->Initialize("ExtensionResource");
        d->mpExt = "tstx";
        d->mClassSize = sizeof(ExtensionResource);
    }
};

template <>
struct MetaTypeDescriber<FakeSoundData>
{
    static void Describe(MetaClassDescription* d)
    {
        d->Initialize("SoundData");
        d->mClassSize = sizeof(FakeSoundData);
    }
};

template <>
struct MetaTypeDescriber<NoFunctions>
{
    static void Describe(MetaClassDescription* d)
    {
        d->Initialize("NoFunctions");
        d->mClassSize = sizeof(NoFunctions);
    }
};

template <>
struct MetaTypeDescriber<Derived>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sA, sB, sC;
        d->Initialize("Derived");
        d->mClassSize = sizeof(Derived);
        Derived probe;
        const char* base = reinterpret_cast<const char*>(&probe);
        sA = MetaMemberDescription();
        sA.mpName = "Baseclass_BaseA";
        sA.mFlags = MetaMemberDescription::eFlag_BaseClass;
        sA.mOffset = reinterpret_cast<const char*>(static_cast<BaseA*>(&probe)) - base;
        sA.mpMemberDesc = GetMetaClassDescription<BaseA>();
        d->AddMember(&sA);
        sB = MetaMemberDescription();
        sB.mpName = "Baseclass_BaseB";
        sB.mFlags = MetaMemberDescription::eFlag_BaseClass;
        sB.mOffset = reinterpret_cast<const char*>(static_cast<BaseB*>(&probe)) - base;
        sB.mpMemberDesc = GetMetaClassDescription<BaseB>();
        d->AddMember(&sB);
        sC = MetaMemberDescription();
        sC.mpName = "c";
        sC.mOffset = reinterpret_cast<const char*>(&probe.c) - base;
        sC.mpMemberDesc = GetMetaClassDescription<int>();
        d->AddMember(&sC);
    }
};

template <>
struct MetaTypeDescriber<Counted>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sX;
        static MetaOperationDescription sOp;
        ++gCountedBuilds;
        d->Initialize("Counted");
        d->mClassSize = sizeof(Counted);
        sX = MetaMemberDescription();
        sX.mpName = "x";
        sX.mpMemberDesc = GetMetaClassDescription<int>();
        d->AddMember(&sX);
        sOp = {eMetaOpId_ToString, &MetaOperation_ToString_Default, nullptr};
        d->AddOperation(&sOp);
    }
};

namespace
{
class MetaClassDescriptionTest : public MetaTypesTest
{
};

struct DescriptionNameCase
{
    MetaClassDescription* (*getter)();
    const char* name;
};

TEST_F(MetaClassDescriptionTest, DescribedTypesCarryTheirNormalisedNames)
{
    const DescriptionNameCase cases[] = {
        {&GetMetaClassDescription<int>, "int32"},
        {&GetMetaClassDescription<unsigned int>, "uint32"},
        {&GetMetaClassDescription<signed char>, "int8"},
        {&GetMetaClassDescription<unsigned long>, "uint64"},
        {&GetMetaClassDescription<long>, "int64"},
        {&GetMetaClassDescription<MetaRuntimeInt::UInt>, "unsignedint"},
        {&GetMetaClassDescription<MetaRuntimeInt::Int>, "int"},
        {&GetMetaClassDescription<long32>, "long"},
        {&GetMetaClassDescription<ulong32>, "unsignedlong"},
        {&GetMetaClassDescription<long long>, "__int64"},
        {&GetMetaClassDescription<unsigned long long>, "unsigned__int64"},
        {&GetMetaClassDescription<char>, "char"},
        {&GetMetaClassDescription<String>, "String"},
        {&GetMetaClassDescription<Symbol>, "Symbol"},
        {&GetMetaClassDescription<Ptr<PtrBase>>, "Ptr<PtrBase>"},
        {&GetMetaClassDescription<DCArray<int>>, "DCArray<int>"},
        {&GetMetaClassDescription<DCArray<unsigned char>>, "DCArray<unsignedchar>"},
        {&GetMetaClassDescription<DCArray<unsigned long>>, "DCArray<unsigned__int64>"},
        {&GetMetaClassDescription<DCArray<Ptr<PtrBase>>>, "DCArray<Ptr<PtrBase>>"},
        {&GetMetaClassDescription<DCArray<const char*>>, "DCArray<charconst*__ptr64>"},
        {&GetMetaClassDescription<Map<ulong32, int>>, "Map<unsignedlong,int,less<unsignedlong>>"},
        {&GetMetaClassDescription<Map<String, Set<Symbol>>>, "Map<String,Set<Symbol,less<Symbol>>,less<String>>"},
        {&GetMetaClassDescription<Map<String, Set<Symbol>, StringCompareCaseInsensitive>>,
         "Map<String,Set<Symbol,less<Symbol>>,StringCompareCaseInsensitive>"},
        {&GetMetaClassDescription<Set<const void*>>, "Set<voidconst*__ptr64,less<voidconst*__ptr64>>"},
        {&GetMetaClassDescription<Set<unsigned long>>, "Set<unsigned__int64,less<unsigned__int64>>"},
        {&GetMetaClassDescription<List<void*>>, "List<void*__ptr64>"},
        {&GetMetaClassDescription<SArray<float, 3>>, "SArray<float,3>"},
        {&GetMetaClassDescription<ContainerInterface>, "ContainerInterface"},
    };
    for (const DescriptionNameCase& c : cases)
    {
        MetaClassDescription* d = c.getter();
        EXPECT_STREQ(d->GetName().c_str(), c.name);
        EXPECT_EQ(d->mHash, Symbol(c.name).GetCRC()) << c.name;
        EXPECT_EQ(d->GetNameSymbol(), Symbol(c.name)) << c.name;
        EXPECT_TRUE(d->IsInitialised()) << c.name;
    }
}

TEST_F(MetaClassDescriptionTest, KnownNameSymbols)
{
    EXPECT_EQ(GetMetaClassDescription<DCArray<String>>()->mHash, 0x24642A39023F0F34ull);
    EXPECT_EQ((GetMetaClassDescription<Map<String, Set<Symbol>>>()->mHash), 0x2B764A50099A3FEFull);
    EXPECT_EQ(GetMetaClassDescription<ContainerInterface>()->mHash, 0x4F6D302E7708C977ull);
}

TEST_F(MetaClassDescriptionTest, LongFormNamesNormalise)
{
    struct Case
    {
        const char* stored;
        const char* normalised;
    };
    const Case cases[] = {
        {"class DCArray<class String>", "DCArray<String>"},
        {"class Map<class String,class String,struct std::less<class String> >", "Map<String,String,less<String>>"},
        {"unsigned __int64", "unsigned__int64"},
        {"enum Mode", "Mode"},
    };
    for (const Case& c : cases)
    {
        MetaClassDescription d;
        d.Initialize(c.stored);
        EXPECT_STREQ(d.GetName().c_str(), c.normalised);
        EXPECT_EQ(d.mHash, Symbol(c.normalised).GetCRC());
    }
    MetaClassDescription a, b, c;
    a.Initialize("class Foo");
    b.Initialize("struct Foo");
    c.Initialize("foo");
    EXPECT_EQ(a.mHash, b.mHash);
    EXPECT_EQ(a.mHash, c.mHash);
}

TEST_F(MetaClassDescriptionTest, UndescribedTypesAreUnnamedButUsable)
{
    MetaClassDescription* d = GetMetaClassDescription<Unrelated>();
    EXPECT_EQ(d, GetMetaClassDescription<Unrelated>());
    EXPECT_EQ(d->mpTypeInfoName, nullptr);
    EXPECT_EQ(d->mHash, 0u);
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(Unrelated)));
    EXPECT_EQ(FindMetaClassDescription(uint64_t{0}), nullptr);
    // An unnamed argument leaves the container unnamed too.
    EXPECT_EQ(GetMetaClassDescription<DCArray<Unrelated>>()->mpTypeInfoName, nullptr);
    void* made = d->New();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Unrelated*>(made)->u, 0);
    d->Delete(made);
}

TEST_F(MetaClassDescriptionTest, FindByNameLeavesTheListOrder)
{
    MetaClassDescription* a = GetMetaClassDescription<DCArray<float>>();
    MetaClassDescription* b = GetMetaClassDescription<List<int>>();
    MetaClassDescription* const afterA = a->mpNext;
    EXPECT_EQ(FindMetaClassDescription(Symbol("DCArray<float>")), a);
    EXPECT_EQ(FindMetaClassDescription(Symbol("dcarray<FLOAT>")), a); // case-insensitive hash
    EXPECT_EQ(FindMetaClassDescription(Symbol("List<int>")), b);
    EXPECT_EQ(FindMetaClassDescription(Symbol("NoSuchType")), nullptr);
    // Lookups go through the name index: the list keeps its order.
    EXPECT_EQ(FindMetaClassDescription(Symbol("DCArray<float>")), a);
    EXPECT_EQ(a->mpNext, afterA);
}

TEST_F(MetaClassDescriptionTest, FindByExtension)
{
    MetaClassDescription* resource = GetMetaClassDescription<ExtensionResource>();
    EXPECT_EQ(FindMetaClassDescriptionByExtension("tstx"), resource);
    EXPECT_EQ(FindMetaClassDescriptionByExtension("TSTX"), resource);
    EXPECT_EQ(FindMetaClassDescriptionByExtension(""), nullptr);
    EXPECT_EQ(FindMetaClassDescriptionByExtension(nullptr), nullptr);
    EXPECT_EQ(FindMetaClassDescriptionByExtension("tst"), nullptr);
    MetaClassDescription* sound = GetMetaClassDescription<FakeSoundData>();
    for (const char* audio : {"wav", "vox", "aud", "mp3", "ogg", "aif", "wma", "wmv", "mid", "mod"})
        EXPECT_EQ(FindMetaClassDescriptionByExtension(audio), sound) << audio;
    EXPECT_EQ(FindMetaClassDescriptionByExtension("MP3"), nullptr);
    EXPECT_EQ(FindMetaClassDescriptionByExtension("mp3 "), nullptr);
}

TEST_F(MetaClassDescriptionTest, ACycleInTheRegistryEndsTheSearch)
{
    MetaClassDescription* head = GetMetaClassDescription<DCArray<bool>>();
    ASSERT_EQ(FindMetaClassDescription(head->mHash), head); // now the head
    MetaClassDescription* saved = head->mpNext;
    head->mpNext = head;
    EXPECT_EQ(FindMetaClassDescription(Symbol("NotThere")), nullptr);
    EXPECT_EQ(FindMetaClassDescriptionByExtension("zzz"), nullptr);
    head->mpNext = saved;
    EXPECT_EQ(FindMetaClassDescription(Symbol("DCArray<String>")), GetMetaClassDescription<DCArray<String>>());
}

TEST_F(MetaClassDescriptionTest, LegacyTypeNames)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"D3DTexture", "QXTexture"},
        {"Handle<D3DTexture>", "Handle<QXTexture>"},
        {"D3DTexture,D3DTexture", "QXTexture,D3DTexture"}, // only the first occurrence
        {"D3DVertexBuffer", "QXVertexBuffer"},
        {"D3DIndexBuffer", "QXIndexBuffer"},
        {"D3DPixelShader", "QXPixelShader"},
        {"QXVertexBufferSample<QXPositionSampleData>", "QXVertexBufferSample<QXPositionSampleData,QXHeapAllocator>"},
        {"QXVertexBufferSample<QXNormalSampleData>", "QXVertexBufferSample<QXNormalSampleData,QXHeapAllocator>"},
        {"Scene", "Scene"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MapLegacyTypeName(String(c.in)).c_str(), c.out) << c.in;
}

int32_t FirstOp(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return 11;
}
int32_t SecondOp(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return 12;
}

TEST_F(MetaClassDescriptionTest, FirstRegistrationOfAnIdWins)
{
    MetaClassDescription d;
    MetaOperationDescription first{eMetaOpId_Load, &FirstOp, nullptr};
    MetaOperationDescription second{eMetaOpId_Load, &SecondOp, nullptr};
    MetaOperationDescription empty{eMetaOpId_GetName, nullptr, nullptr};
    EXPECT_EQ(d.AddOperation(&first), nullptr);
    EXPECT_EQ(d.AddOperation(&second), &first);
    EXPECT_EQ(d.AddOperation(&empty), nullptr);
    EXPECT_EQ(d.GetOperation(eMetaOpId_Load), &FirstOp);
    EXPECT_EQ(d.GetOperation(eMetaOpId_GetName), nullptr); // a null function counts as absent
    EXPECT_EQ(d.GetOperation(eMetaOpId_Save), nullptr);
    EXPECT_EQ(d.AddOperation(nullptr), nullptr);
}

TEST_F(MetaClassDescriptionTest, CastsFollowBaseClassMembers)
{
    Derived object;
    MetaClassDescription* derived = GetMetaClassDescription<Derived>();
    MetaClassDescription* baseA = GetMetaClassDescription<BaseA>();
    MetaClassDescription* baseB = GetMetaClassDescription<BaseB>();
    EXPECT_EQ(derived->CastToBase(&object, derived), &object);
    EXPECT_EQ(derived->CastToBase(&object, baseA), static_cast<BaseA*>(&object));
    EXPECT_EQ(derived->CastToBase(&object, baseB), static_cast<BaseB*>(&object));
    EXPECT_NE(static_cast<void*>(static_cast<BaseB*>(&object)), static_cast<void*>(&object));
    EXPECT_EQ(derived->CastToBase(&object, GetMetaClassDescription<Unrelated>()), nullptr);
    EXPECT_EQ(derived->CastToBase(&object, GetMetaClassDescription<int>()), nullptr); // "c" is no base
    EXPECT_TRUE(derived->IsDerivedFrom(derived));
    EXPECT_TRUE(derived->IsDerivedFrom(baseB));
    EXPECT_FALSE(baseB->IsDerivedFrom(derived));
    EXPECT_FALSE(derived->IsDerivedFrom(nullptr));
    EXPECT_EQ(derived->FindMember("c")->mOffset, reinterpret_cast<char*>(&object.c) - reinterpret_cast<char*>(&object));
    EXPECT_EQ(derived->FindMember("C"), nullptr);
    EXPECT_EQ(derived->FindMember(String("Baseclass_BaseB"))->mpHostClass, derived);
    EXPECT_TRUE(GetMetaClassDescription<DCArray<int>>()->IsDerivedFrom(GetMetaClassDescription<ContainerInterface>()));
}

TEST_F(MetaClassDescriptionTest, ObjectFunctions)
{
    MetaClassDescription* none = GetMetaClassDescription<NoFunctions>();
    EXPECT_EQ(none->New(), nullptr);
    none->Delete(nullptr);
    NoFunctions value;
    none->Construct(&value);
    none->Destroy(&value);
    none->CopyConstruct(&value, &value);

    MetaClassDescription* text = GetMetaClassDescription<String>();
    alignas(String) unsigned char storage[sizeof(String)];
    text->Construct(storage);
    EXPECT_EQ(reinterpret_cast<String*>(storage)->length(), 0u);
    text->Destroy(storage);
    const String source("a fairly long text that does not fit inline");
    text->CopyConstruct(storage, &source);
    EXPECT_STREQ(reinterpret_cast<String*>(storage)->c_str(), source.c_str());
    text->Destroy(storage);
    void* made = text->New();
    ASSERT_NE(made, nullptr);
    text->Delete(made);
    text->Delete(nullptr);

    // Scalars: New and Construct give 0.
    int32_t* number = static_cast<int32_t*>(GetMetaClassDescription<int>()->New());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(*number, 0);
    GetMetaClassDescription<int>()->Delete(number);

    // ContainerInterface reaches the container's own description and address.
    DCArray<float> array;
    void* object = static_cast<ContainerInterface*>(&array);
    MetaClassDescription* type = GetMetaClassDescription<ContainerInterface>();
    type->CastToConcreteObject(&object, &type);
    EXPECT_EQ(type, GetMetaClassDescription<DCArray<float>>());
    EXPECT_EQ(object, &array);
}

TEST_F(MetaClassDescriptionTest, VersionRecordIsInstalledOnce)
{
    MetaClassDescription d;
    auto* first = reinterpret_cast<SerializedVersionInfo*>(0x10);
    auto* second = reinterpret_cast<SerializedVersionInfo*>(0x20);
    EXPECT_EQ(d.SetVersionInfo(first), first);
    EXPECT_EQ(d.SetVersionInfo(second), first);
}

TEST_F(MetaClassDescriptionTest, ConcurrentRequestsBuildOnce)
{
    std::atomic<bool> go{false};
    std::vector<MetaClassDescription*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
    {
        threads.emplace_back([&, i] {
            while (!go.load())
            {
            }
            seen[i] = GetMetaClassDescription<Counted>();
        });
    }
    go = true;
    for (std::thread& t : threads)
        t.join();
    for (MetaClassDescription* d : seen)
        EXPECT_EQ(d, seen[0]);
    EXPECT_EQ(gCountedBuilds.load(), 1);
    ASSERT_NE(seen[0]->FindMember("x"), nullptr);
    EXPECT_NE(seen[0]->GetOperation(eMetaOpId_ToString), nullptr);
}

TEST_F(MetaClassDescriptionTest, ShutdownLeavesEverythingRebuildable)
{
    MetaClassDescription* array = GetMetaClassDescription<DCArray<String>>();
    const uint64_t hash = array->mHash;
    ASSERT_EQ(FindMetaClassDescription(hash), array);

    // A description made at run time is freed with its records.
    auto* runtime = new MetaClassDescription();
    runtime->mFlags = MetaClassDescription::eFlag_RuntimeCreated;
    char* name = static_cast<char*>(std::malloc(16));
    std::strcpy(name, "RuntimeType");
    runtime->Initialize(name);
    auto* member = new MetaMemberDescription();
    member->mpName = "m";
    member->mFlags = MetaMemberDescription::eFlag_RuntimeCreated;
    member->mpMemberDesc = GetMetaClassDescription<int>();
    runtime->AddMember(member);
    runtime->AddOperation(new MetaOperationDescription{eMetaOpId_Load, &FirstOp, nullptr});
    runtime->Insert();
    ASSERT_EQ(FindMetaClassDescription(Symbol("RuntimeType")), runtime);

    // The stream layer's attachments are released through the functions it hands over.
    static int sReleasedInfos = 0;
    static int sReleasedLists = 0;
    MetaClassDescription::SetAttachmentReleasers([](SerializedVersionInfo*) { ++sReleasedInfos; },
                                                 [](void*) { ++sReleasedLists; });
    static int sInfo = 0;
    static int sList = 0;
    array->SetVersionInfo(reinterpret_cast<SerializedVersionInfo*>(&sInfo));
    array->mpSerializeAccelerator = &sList;

    MetaClassDescription::ShutdownAll();
    MetaClassDescription::SetAttachmentReleasers(nullptr, nullptr);
    EXPECT_EQ(sReleasedInfos, 1);
    EXPECT_EQ(sReleasedLists, 1);
    EXPECT_EQ(array->mpCompiledVersionSerializedVersionInfo, nullptr);
    EXPECT_FALSE(array->IsInitialised());
    EXPECT_EQ(array->mpFirstMember, nullptr);
    EXPECT_EQ(FindMetaClassDescription(hash), nullptr);
    EXPECT_EQ(FindMetaClassDescription(Symbol("RuntimeType")), nullptr);

    EXPECT_EQ(GetMetaClassDescription<DCArray<String>>(), array);
    EXPECT_TRUE(array->IsInitialised());
    EXPECT_EQ(array->mHash, hash);
    EXPECT_EQ(FindMetaClassDescription(hash), array);
    int members = 0;
    for (MetaMemberDescription* m = array->mpFirstMember; m; m = m->mpNextMember)
        ++members;
    EXPECT_EQ(members, 3);
    EXPECT_NE(array->GetOperation(eMetaOpId_Equivalence), nullptr);
    StartMetaTypes();
    EXPECT_NE(GetMetaClassDescription<int>()->GetOperation(eMetaOpId_ToString), nullptr);
}
} // namespace
