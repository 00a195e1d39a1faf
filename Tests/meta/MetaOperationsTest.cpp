#include <cstring>

#include <gtest/gtest.h>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/hashing/CRC.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "support/MetaTestSupport.h"

namespace
{
// A record with an int32, an int64 and a member left out of the state CRC.
struct Record
{
    int32_t mA = 0;
    int64_t mB = 0;
    int32_t mSkipped = 0;
};
struct Opaque
{
    int32_t a = 0;
    int32_t b = 0;
};
struct Hidden
{
    int32_t x = 0;
};
} // namespace

template <>
struct MetaTypeDescriber<Record>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sA, sB, sSkipped;
        d->Initialize("Record");
        d->mClassSize = sizeof(Record);
        sA = MetaMemberDescription();
        sA.mpName = "mA";
        sA.mOffset = offsetof(Record, mA);
        sA.mpMemberDesc = GetMetaClassDescription<int>();
        d->AddMember(&sA);
        sB = MetaMemberDescription();
        sB.mpName = "mB";
        sB.mOffset = offsetof(Record, mB);
        sB.mpMemberDesc = GetMetaClassDescription<long>();
        d->AddMember(&sB);
        sSkipped = MetaMemberDescription();
        sSkipped.mpName = "mSkipped";
        sSkipped.mOffset = offsetof(Record, mSkipped);
        sSkipped.mFlags = MetaMemberDescription::eFlag_NoStateCrc;
        sSkipped.mpMemberDesc = GetMetaClassDescription<int>();
        d->AddMember(&sSkipped);
    }
};

template <>
struct MetaTypeDescriber<Hidden>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sX;
        d->Initialize("Hidden");
        d->mFlags |= MetaClassDescription::eFlag_NoStateCrc;
        d->mClassSize = sizeof(Hidden);
        sX = MetaMemberDescription();
        sX.mpName = "x";
        sX.mpMemberDesc = GetMetaClassDescription<int>();
        d->AddMember(&sX);
    }
};

namespace
{
class MetaOperationsTest : public MetaTypesTest
{
};

uint32_t StateCrc(void* object, MetaClassDescription* d)
{
    MetaOperationStateCrc crc;
    EXPECT_EQ(PerformMetaOperation(object, d, nullptr, eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default, &crc),
              eMetaOp_Succeed);
    return crc.mCrc;
}

TEST_F(MetaOperationsTest, StateCrcDefaultWalksMembers)
{
    Record r;
    r.mA = 1;
    MetaClassDescription* d = GetMetaClassDescription<Record>();
    const uint32_t base = StateCrc(&r, d);
    EXPECT_EQ(base, CRC32(0, &r.mA, 4));
    r.mB = 99;      // int64 folds nothing
    r.mSkipped = 5; // left out by its member flag
    EXPECT_EQ(StateCrc(&r, d), base);
    r.mA = 2;
    EXPECT_NE(StateCrc(&r, d), base);

    Hidden h;
    h.x = 7;
    EXPECT_EQ(StateCrc(&h, GetMetaClassDescription<Hidden>()), 0u); // class flag: nothing folded

    // A member reached through a member flag 0x2000 folds nothing either.
    MetaMemberDescription skipping;
    skipping.mFlags = MetaMemberDescription::eFlag_NoStateCrc;
    MetaOperationStateCrc crc;
    EXPECT_EQ(MetaOperation_StateCrc_Default(&r, d, &skipping, &crc), eMetaOp_Succeed);
    EXPECT_EQ(crc.mCrc, 0u);
}

TEST_F(MetaOperationsTest, EquivalenceDefault)
{
    MetaClassDescription* d = GetMetaClassDescription<Record>();
    Record a, b;
    a.mA = b.mA = 3;
    a.mB = b.mB = 4;
    a.mSkipped = 1;
    b.mSkipped = 2;
    MetaOperationEquivalence record{false, &b};
    EXPECT_EQ(MetaOperation_Equivalence_Default(&a, d, nullptr, &record), eMetaOp_Succeed);
    EXPECT_FALSE(record.mbEqual); // every member counts for equality
    b.mSkipped = 1;
    record = {false, &b};
    MetaOperation_Equivalence_Default(&a, d, nullptr, &record);
    EXPECT_TRUE(record.mbEqual);

    // Member-less: all class-size bytes.
    Opaque x{1, 2}, y{1, 2}, z{1, 3};
    MetaClassDescription* opaque = GetMetaClassDescription<Opaque>();
    record = {false, &y};
    MetaOperation_Equivalence_Default(&x, opaque, nullptr, &record);
    EXPECT_TRUE(record.mbEqual);
    record = {true, &z};
    MetaOperation_Equivalence_Default(&x, opaque, nullptr, &record);
    EXPECT_FALSE(record.mbEqual);
}

int gVisits = 0;
int32_t CountVisit(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    ++gVisits;
    return gVisits == 1 ? eMetaOp_Fail : eMetaOp_Succeed;
}

TEST_F(MetaOperationsTest, RunOnMembersVisitsEveryMember)
{
    Record r;
    gVisits = 0;
    EXPECT_EQ(MetaOperation_RunOnMembers(&r, GetMetaClassDescription<Record>(), nullptr, eMetaOpId_Load, &CountVisit,
                                         nullptr),
              eMetaOp_Fail);
    EXPECT_EQ(gVisits, 3);
    Opaque o;
    EXPECT_EQ(
        MetaOperation_RunOnMembers(&o, GetMetaClassDescription<Opaque>(), nullptr, eMetaOpId_Load, nullptr, nullptr),
        eMetaOp_Succeed);
    // Without a fallback every member answers 2, which counts as non-zero.
    EXPECT_EQ(
        MetaOperation_RunOnMembers(&r, GetMetaClassDescription<Record>(), nullptr, eMetaOpId_Load, nullptr, nullptr),
        eMetaOp_Succeed);
}

int gCompleteCalls = 0;
int32_t SerializeSkips(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Skipped;
}
int32_t SerializeWorks(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}
int32_t CompleteCounts(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    ++gCompleteCalls;
    return 7;
}

TEST_F(MetaOperationsTest, SerializeCompleteRunsOnlyAfterSuccess)
{
    MetaClassDescription d;
    MetaOperationDescription serialize{eMetaOpId_Serialize, &SerializeSkips, nullptr};
    MetaOperationDescription complete{eMetaOpId_SerializeComplete, &CompleteCounts, nullptr};
    d.AddOperation(&serialize);
    d.AddOperation(&complete);
    gCompleteCalls = 0;
    int value = 0;
    EXPECT_EQ(MetaSerializeObject(nullptr, &value, &d), eMetaOp_Skipped);
    EXPECT_EQ(gCompleteCalls, 0);
    serialize.mpOpFn = &SerializeWorks;
    EXPECT_EQ(MetaSerializeObject(nullptr, &value, &d), 7);
    EXPECT_EQ(gCompleteCalls, 1);
    MetaClassDescription empty;
    EXPECT_EQ(MetaSerializeObject(nullptr, &value, &empty), eMetaOp_Skipped);
}

TEST_F(MetaOperationsTest, SimpleDefaults)
{
    String text("kept");
    EXPECT_EQ(
        PerformMetaOperation(nullptr, nullptr, nullptr, eMetaOpId_ToString, &MetaOperation_ToString_Default, &text),
        eMetaOp_Fail);
    EXPECT_STREQ(text.c_str(), "kept");
    EXPECT_EQ(PerformMetaOperation(nullptr, nullptr, nullptr, eMetaOpId_Load, nullptr, nullptr), eMetaOp_Skipped);
    EXPECT_EQ(MetaOperation_PreloadReferences_Default(nullptr, nullptr, nullptr, nullptr), eMetaOp_Skipped);
    float length = 5;
    EXPECT_EQ(MetaOperation_GetLength_Default(nullptr, nullptr, nullptr, &length), eMetaOp_Fail);
    EXPECT_EQ(length, 0.0f);
    int32_t size = 5;
    EXPECT_EQ(MetaOperation_GetMemorySize_Default(nullptr, nullptr, nullptr, &size), eMetaOp_Succeed);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(MetaOperation_GetName_Default(nullptr, nullptr, nullptr, &text), eMetaOp_Fail);
    EXPECT_STREQ(text.c_str(), "QX Object");
}

TEST_F(MetaOperationsTest, ConvertFromDefault)
{
    Vector3 v{1, 2, 3};
    float f = 2.5f;
    MetaOperationConvertFrom fromFloat{&f, GetMetaClassDescription<float>()};
    EXPECT_EQ(MetaOperation_ConvertFrom_Default(&v, GetMetaClassDescription<Vector3>(), nullptr, &fromFloat),
              eMetaOp_Succeed);
    EXPECT_EQ(v.x, 2.5f);
    EXPECT_EQ(v.z, 2.5f);
    double d = 9.0;
    MetaOperationConvertFrom fromDouble{&d, GetMetaClassDescription<double>()};
    EXPECT_EQ(MetaOperation_ConvertFrom_Default(&v, GetMetaClassDescription<Vector3>(), nullptr, &fromDouble),
              eMetaOp_Fail);
    EXPECT_EQ(v.y, 2.5f);
}

TEST_F(MetaOperationsTest, ContainersConvertElementByElement)
{
    DCArray<float> source;
    source.Push(1.5f);
    source.Push(2.5f);
    source.Push(3.5f);
    Map<int, float> indexed;
    MetaOperationConvertFrom from{&source, GetMetaClassDescription<DCArray<float>>()};
    EXPECT_EQ(PerformMetaOperation(&indexed, GetMetaClassDescription<Map<int, float>>(), nullptr, eMetaOpId_ConvertFrom,
                                   &MetaOperation_ConvertFrom_Default, &from),
              eMetaOp_Succeed);
    ASSERT_EQ(indexed.size(), 3u);
    EXPECT_EQ(indexed[0], 1.5f);
    EXPECT_EQ(indexed[2], 3.5f);

    // Keys that cannot be made from the index are not invented: nothing is added and the
    // conversion reports failure.
    Map<String, float> named;
    EXPECT_EQ(PerformMetaOperation(&named, GetMetaClassDescription<Map<String, float>>(), nullptr,
                                   eMetaOpId_ConvertFrom, &MetaOperation_ConvertFrom_Default, &from),
              eMetaOp_Fail);
    EXPECT_EQ(named.size(), 0u);

    // Element conversions are checked: floats do not become int32s, so nothing is added.
    DCArray<int> ints;
    EXPECT_EQ(PerformMetaOperation(&ints, GetMetaClassDescription<DCArray<int>>(), nullptr, eMetaOpId_ConvertFrom,
                                   &MetaOperation_ConvertFrom_Default, &from),
              eMetaOp_Fail);
    EXPECT_EQ(ints.GetSize(), 0);

    // Booleans do become int32s.
    DCArray<bool> flags;
    flags.Push(true);
    flags.Push(false);
    MetaOperationConvertFrom fromFlags{&flags, GetMetaClassDescription<DCArray<bool>>()};
    EXPECT_EQ(PerformMetaOperation(&ints, GetMetaClassDescription<DCArray<int>>(), nullptr, eMetaOpId_ConvertFrom,
                                   &MetaOperation_ConvertFrom_Default, &fromFlags),
              eMetaOp_Succeed);
    ASSERT_EQ(ints.GetSize(), 2);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], 0);
}

struct Leaf
{
    int32_t v = 0;
};
} // namespace

template <>
struct MetaTypeDescriber<Leaf>
{
    static void Describe(MetaClassDescription* d)
    {
        d->Initialize("Leaf");
        d->mClassSize = sizeof(Leaf);
    }
};

namespace
{
struct Holder
{
    int32_t a = 0;
    Leaf first;
    Leaf second;
};
} // namespace

template <>
struct MetaTypeDescriber<Holder>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sA, sFirst, sSecond;
        d->Initialize("Holder");
        d->mClassSize = sizeof(Holder);
        sA = {};
        sA.mpName = "a";
        sA.mOffset = offsetof(Holder, a);
        sA.mpMemberDesc = GetMetaClassDescription<int>();
        d->AddMember(&sA);
        sFirst = {};
        sFirst.mpName = "first";
        sFirst.mOffset = offsetof(Holder, first);
        sFirst.mpMemberDesc = GetMetaClassDescription<Leaf>();
        d->AddMember(&sFirst);
        sSecond = {};
        sSecond.mpName = "second";
        sSecond.mOffset = offsetof(Holder, second);
        sSecond.mpMemberDesc = GetMetaClassDescription<Leaf>();
        d->AddMember(&sSecond);
    }
};

namespace
{
TEST_F(MetaOperationsTest, CollectObjectsOfType)
{
    Holder h;
    MetaOperationCollectObjects collect;
    collect.mpWanted = GetMetaClassDescription<Leaf>();
    EXPECT_EQ(CollectObjectsOfType(&h, GetMetaClassDescription<Holder>(), nullptr, &collect), eMetaOp_Succeed);
    ASSERT_EQ(collect.mCount, 2);
    EXPECT_EQ(collect.mppObjects[0], &h.first);
    EXPECT_EQ(collect.mppObjects[1], &h.second);
    collect.Release();
}
} // namespace
