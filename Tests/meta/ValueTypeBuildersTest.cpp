#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/math/TRange.h"
#include "core/math/Transform.h"
#include "core/object/BitSetBase.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/RenderSwizzleParams.h"
#include "meta/TextAlignmentTypes.h"
#include "meta/ToolProps.h"
#include "support/MetaTestSupport.h"

namespace
{
class ValueTypeBuildersTest : public MetaTypesTest
{
};

std::string Members(MetaClassDescription* d)
{
    std::string text;
    for (MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
        text += std::string(m->mpName) + ":" + m->mpMemberDesc->GetName().c_str() + " ";
    return text;
}

struct DescriptionCase
{
    const char* mpName;
    MetaClassDescription* (*mpGetter)();
    uint32_t mFlags;
    int32_t mSize;
    const char* mpMembers;
    std::vector<int32_t> mOperations;
};

TEST_F(ValueTypeBuildersTest, DescriptionsHaveTheirNamesFlagsMembersAndOperations)
{
    const DescriptionCase cases[] = {
        {"Transform",
         &GetMetaClassDescription<Transform>,
         0,
         sizeof(Transform),
         "mRot:Quaternion mTrans:Vector3 ",
         {23, 10}},
        {"TRange<float>", &GetMetaClassDescription<TRange<float>>, 0x6, 8, "min:float max:float ", {}},
        {"BoundingBox", &GetMetaClassDescription<BoundingBox>, 0x2, 24, "mMin:Vector3 mMax:Vector3 ", {}},
        {"Sphere", &GetMetaClassDescription<Sphere>, 0, 16, "mCenter:Vector3 mRadius:float ", {}},
        {"BitSetBase<1>", &GetMetaClassDescription<BitSetBase<1>>, 0, 4, "", {6}},
        {"BitSetBase<2>", &GetMetaClassDescription<BitSetBase<2>>, 0, 8, "", {6}},
        {"ToolProps", &GetMetaClassDescription<ToolProps>, 0x400002, 1, "mbHasProps:bool ", {}},
        {"RenderSwizzleParams",
         &GetMetaClassDescription<RenderSwizzleParams>,
         0,
         4,
         "mSwizzle[0]:uint8 mSwizzle[1]:uint8 mSwizzle[2]:uint8 mSwizzle[3]:uint8 ",
         {}},
    };
    for (const DescriptionCase& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        MetaClassDescription* d = c.mpGetter();
        EXPECT_TRUE(d->IsInitialised());
        EXPECT_EQ(d->GetName(), String(c.mpName));
        EXPECT_EQ(d->mHash, Symbol(c.mpName).GetCRC());
        EXPECT_EQ(FindMetaClassDescription(Symbol(c.mpName)), d);
        EXPECT_EQ(d->mFlags & ~uint32_t(MetaClassDescription::eFlag_Initialised), c.mFlags);
        EXPECT_EQ(d->mClassSize, c.mSize);
        EXPECT_EQ(Members(d), c.mpMembers);
        EXPECT_EQ(OperationIds(d), c.mOperations);
        EXPECT_EQ(c.mpGetter(), d); // asked again: the same record
    }
}

TEST_F(ValueTypeBuildersTest, TransformTextHasOneBarBetweenRotationAndTranslation)
{
    MetaClassDescription* d = GetMetaClassDescription<Transform>();
    Transform t(Quaternion(0.0f, 0.5f, 0.0f, 1.0f), Vector3(1.0f, -2.0f, 3.25f));
    String text;
    ASSERT_EQ(PerformMetaOperation(&t, d, nullptr, eMetaOpId_ToString, nullptr, &text), 1);
    EXPECT_EQ(text, String("0.000000,0.500000,0.000000,1.000000|1.000000,-2.000000,3.250000"));

    Transform back;
    ASSERT_EQ(PerformMetaOperation(&back, d, nullptr, eMetaOpId_FromString, nullptr, &text), 1);
    EXPECT_TRUE(back == t);
}

TEST_F(ValueTypeBuildersTest, TransformFromTextSplitsAtTheFirstBar)
{
    MetaClassDescription* d = GetMetaClassDescription<Transform>();
    Transform t;
    String text("1,2,3,4|5,6,7|8");
    ASSERT_EQ(PerformMetaOperation(&t, d, nullptr, eMetaOpId_FromString, nullptr, &text), 1);
    EXPECT_TRUE(t.mRot == Quaternion(1.0f, 2.0f, 3.0f, 4.0f));
    // The translation sees "5,6,7|8": its last number stops at the second bar.
    EXPECT_TRUE(t.mTrans == Vector3(5.0f, 6.0f, 7.0f));
}

// Reading a transform always succeeds: without a bar nothing changes, and a short side is read by
// its type's comma rule (the last field repeats).
TEST_F(ValueTypeBuildersTest, TransformFromTextWithoutABarOrWithAShortRotation)
{
    MetaClassDescription* d = GetMetaClassDescription<Transform>();
    const Transform original(Quaternion(0.0f, 0.0f, 1.0f, 0.0f), Vector3(9.0f, 8.0f, 7.0f));
    struct Case
    {
        const char* input;
        Transform expected;
    };
    const Case cases[] = {
        {"1,2,3,4", original},
        {"", original},
        {"1,2|5,6,7", Transform(Quaternion(1.0f, 2.0f, 2.0f, 2.0f), Vector3(5.0f, 6.0f, 7.0f))},
        {"|", Transform(Quaternion(0.0f, 0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f))},
    };
    for (const Case& c : cases)
    {
        Transform t = original;
        String text(c.input);
        EXPECT_EQ(PerformMetaOperation(&t, d, nullptr, eMetaOpId_FromString, nullptr, &text), 1) << c.input;
        EXPECT_TRUE(t == c.expected) << c.input;
    }
}

TEST_F(ValueTypeBuildersTest, BitSetsConvertWordByWord)
{
    BitSetBase<2> wide;
    wide.mWords[0] = 0xA5A5A5A5u;
    wide.mWords[1] = 0x12345678u;
    BitSetBase<1> narrow;
    narrow.mWords[0] = 1u;

    MetaOperationConvertFrom fromWide{&wide, GetMetaClassDescription<BitSetBase<2>>()};
    EXPECT_EQ(PerformMetaOperation(&narrow, GetMetaClassDescription<BitSetBase<1>>(), nullptr, eMetaOpId_ConvertFrom,
                                   nullptr, &fromWide),
              1);
    EXPECT_EQ(narrow.mWords[0], 0xA5A5A5A5u);

    narrow.mWords[0] = 0x0Fu;
    MetaOperationConvertFrom fromNarrow{&narrow, GetMetaClassDescription<BitSetBase<1>>()};
    EXPECT_EQ(PerformMetaOperation(&wide, GetMetaClassDescription<BitSetBase<2>>(), nullptr, eMetaOpId_ConvertFrom,
                                   nullptr, &fromNarrow),
              1);
    EXPECT_EQ(wide.mWords[0], 0x0Fu);
    EXPECT_EQ(wide.mWords[1], 0u);

    int32_t number = 3;
    MetaOperationConvertFrom fromInt{&number, GetMetaClassDescription<int>()};
    EXPECT_EQ(PerformMetaOperation(&wide, GetMetaClassDescription<BitSetBase<2>>(), nullptr, eMetaOpId_ConvertFrom,
                                   nullptr, &fromInt),
              0);
    EXPECT_EQ(wide.mWords[0], 0x0Fu);
}

TEST_F(ValueTypeBuildersTest, CreationFunctionsGiveTheirDefaults)
{
    auto* swizzle = static_cast<uint8_t*>(GetMetaClassDescription<RenderSwizzleParams>()->New());
    ASSERT_NE(swizzle, nullptr);
    EXPECT_EQ(std::vector<int>(swizzle, swizzle + 4), (std::vector<int>{0, 1, 2, 3}));
    GetMetaClassDescription<RenderSwizzleParams>()->Delete(swizzle);

    // int8, uint8 and bool share one creation function: one zero byte.
    for (MetaClassDescription* d : {GetMetaClassDescription<signed char>(), GetMetaClassDescription<unsigned char>(),
                                    GetMetaClassDescription<bool>()})
    {
        auto* byte = static_cast<uint8_t*>(d->New());
        ASSERT_NE(byte, nullptr);
        EXPECT_EQ(*byte, 0);
        d->Delete(byte);
    }
    EXPECT_EQ(GetMetaClassDescription<signed char>()->mpVTable->mpNew,
              GetMetaClassDescription<bool>()->mpVTable->mpNew);
    EXPECT_EQ(GetMetaClassDescription<short>()->mpVTable->mpNew,
              GetMetaClassDescription<unsigned short>()->mpVTable->mpNew);
    auto* half = static_cast<uint16_t*>(GetMetaClassDescription<short>()->New());
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(*half, 0);
    GetMetaClassDescription<short>()->Delete(half);

    void* base = GetMetaClassDescription<EnumBase>()->New();
    EXPECT_NE(base, nullptr);
    EXPECT_EQ(GetMetaClassDescription<EnumBase>()->mClassSize, 1);
    GetMetaClassDescription<EnumBase>()->Delete(base);

    auto* range = static_cast<TRange<float>*>(GetMetaClassDescription<TRange<float>>()->New());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->min, 0.0f);
    EXPECT_EQ(range->max, 0.0f);
    GetMetaClassDescription<TRange<float>>()->Delete(range);
}

int32_t ReportSize(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    *static_cast<int32_t*>(pUserData) += 4096;
    return eMetaOp_Succeed;
}

struct SizedProbe
{
    int32_t mValue = 0;
};
} // namespace

template <>
struct MetaTypeDescriber<SizedProbe>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaOperationDescription sOp;
        d->Initialize("SizedProbe");
        d->mClassSize = sizeof(SizedProbe);
        sOp = {eMetaOpId_GetMemorySize, &ReportSize, nullptr};
        d->AddOperation(&sOp);
    }
};

namespace
{
TEST_F(ValueTypeBuildersTest, MemorySizeQueryStartsAtZeroAndUsesTheDefault)
{
    SizedProbe probe;
    EXPECT_EQ(MetaGetMemorySize(&probe, GetMetaClassDescription<SizedProbe>()), 4096);
    Transform t;
    EXPECT_EQ(MetaGetMemorySize(&t, GetMetaClassDescription<Transform>()), 0);
}
} // namespace
